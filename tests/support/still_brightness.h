#pragma once

#include "core/theme/platform_brightness.h"

namespace tavrik::test {

// A desktop whose light or dark look never changes while a test runs.
class StillBrightness final : public ui::PlatformBrightness {
public:
    explicit StillBrightness(ui::Brightness brightness = ui::Brightness::light)
        : m_brightness(brightness)
    {
    }
    ui::Brightness brightness() const override { return m_brightness; }

private:
    ui::Brightness m_brightness;
};

} // namespace tavrik::test
