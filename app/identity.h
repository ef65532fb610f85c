// What the program tells the window system about itself: its name, its
// version and the icon every window carries.
#pragma once

namespace app {

constexpr const char16_t* ApplicationName = u"Velmora";
constexpr const char16_t* ApplicationVersion = u"1.1.0";
// Among the program's resources.
constexpr const char16_t* ApplicationIcon = u"velmora/velmora-64.png";

// Call once the application object exists.
void SetApplicationIdentity();

} // namespace app
