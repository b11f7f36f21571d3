// JUCE includes libjpeg after windows.h, whose rpcndr.h keeps libjpeg's jconfig.h from declaring
// `boolean` in the namespace JUCE wraps libjpeg in; declare it there as the library was built.
typedef unsigned char boolean;
#include_next <jpeglib.h>
