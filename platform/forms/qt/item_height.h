// A list whose rows all have one fixed height in pixels, whatever the font.
#pragma once

#include <QAbstractItemView>

namespace forms::qt {

void SetItemHeight(QAbstractItemView* list, int height);

} // namespace forms::qt
