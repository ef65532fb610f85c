// Forms as screen readers see them through the toolkit.
#pragma once

namespace forms::qt {

// From now on screen readers see each form's controls but not its bevels.
void ShowFormsToScreenReaders();

} // namespace forms::qt
