/*
 * Keeps one settings object, built with its defaults on first use; references from current() see a
 * later setCurrent().
 */
#include "common/automation/FormatSettings.h"

namespace ov {

namespace {

FormatSettings& processSettings()
{
    static FormatSettings settings;
    return settings;
}

} // namespace

const FormatSettings& FormatSettings::current()
{
    return processSettings();
}

void FormatSettings::setCurrent(const FormatSettings& settings)
{
    processSettings() = settings;
}

} // namespace ov
