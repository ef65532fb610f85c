/*
 * Fixes a list's row height by giving it an item delegate that keeps the usual size hint's width
 * and overwrites its height.
 */
#include "platform/forms/qt/item_height.h"

#include <QStyledItemDelegate>

namespace forms::qt {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};

} // namespace

void SetItemHeight(QAbstractItemView* list, int height)
{
    // setItemDelegate takes no ownership; the list deletes the delegate as its parent.
    list->setItemDelegate(new FixedHeightDelegate(height, list));
}

} // namespace forms::qt
