// A list whose rows all have one fixed height in pixels, whatever the font.
#pragma once

#include <QAbstractItemView>

namespace app {

void SetItemHeight(QAbstractItemView* list, int height);

} // namespace app
