#include "platform/FontConfigPreload.h"

#ifdef KESTRAVA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

FontConfigPreload::FontConfigPreload()
{
#ifdef KESTRAVA_HAVE_FONTCONFIG
    try {
        // A configuration that cannot be read is reported by fontconfig here, as it would be when
        // Qt loaded it, and fontconfig falls back on its built-in one for Qt as well.
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the configuration when it first needs it.
    }
#endif
}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
