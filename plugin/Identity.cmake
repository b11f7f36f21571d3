# The plug-in's identity. Hosts key saved projects on the codes and the LV2 URI:
# they must never change once released.
set(TAVRIN_PRODUCT_NAME      "Quorvelle Tavrin")
set(TAVRIN_COMPANY_NAME      "Quorvelle Audio")
set(TAVRIN_VERSION           "1.0.0")
set(TAVRIN_MANUFACTURER_CODE "Qvau")
set(TAVRIN_PLUGIN_CODE       "Qtvr")
set(TAVRIN_BUNDLE_ID         "com.quorvelle-audio.tavrin")
set(TAVRIN_LV2_URI           "https://plugins.quorvelle-audio.com/tavrin")
set(TAVRIN_DESCRIPTION       "arrhythmic atmospheres, two layers")
set(TAVRIN_PACKAGE_NAME      "quorvelle-tavrin")
set(TAVRIN_PACKAGE_CONTACT   "Quorvelle Audio <packages@quorvelle-audio.com>")
set(TAVRIN_HOMEPAGE          "https://plugins.quorvelle-audio.com/tavrin")
