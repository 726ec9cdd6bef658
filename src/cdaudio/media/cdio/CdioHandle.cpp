#include "cdaudio/media/cdio/CdioHandle.h"

#include "cdaudio/media/cdio/CdioLog.h"

namespace cdaudio {

CdioHandle CdioHandle::open(const std::string& source, driver_id_t driver) {
    CdioLog::install();
    return CdioHandle(cdio_open(source.c_str(), driver));
}

Text CdioHandle::openFailure(const std::string& source) {
    const std::string why = CdioLog::last();
    if (why.empty())
        return Text(QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\" as a CD drive or disc image."),
                    {Text::asIs(source)});
    return Text(QT_TRANSLATE_NOOP("cdaudio", "Cannot open \"%1\" as a CD drive or disc image: %2."),
                {Text::asIs(source), Text::asIs(why)});
}

} // namespace cdaudio
