# The plug-in's identity. Hosts key saved projects on the codes and the LV2 URI:
# they must never change once released.
set(QT_PRODUCT_NAME      "Quorvelle Tavrin")
set(QT_COMPANY_NAME      "Quorvelle Audio")
set(QT_VERSION           "1.0.0")
set(QT_MANUFACTURER_CODE "Qvau")
set(QT_PLUGIN_CODE       "Qtvr")
set(QT_BUNDLE_ID         "com.quorvelle-audio.tavrin")
set(QT_LV2_URI           "https://plugins.quorvelle-audio.com/tavrin")
set(QT_DESCRIPTION       "arrhythmic atmospheres, two layers")
