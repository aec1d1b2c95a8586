// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/Selector.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    FixedHeightDelegate(int height, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    { }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};
} // namespace

Selector::Selector(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, &Selector::changed);
    connect(lineEdit(), &QLineEdit::textEdited, this, &Selector::changed);
}

void Selector::addEntry(const QString &text)
{
    const QString field = currentText();
    const int selected = currentIndex();
    addItem(text);
    // A list that gets its first entry selects it; the selector keeps what it showed.
    setCurrentIndex(selected);
    setEditText(field);
}

void Selector::selectEntry(int index)
{
    setCurrentIndex(index);
}

void Selector::setItemHeight(int height)
{
    m_itemHeight = height;
    if (m_popupPrepared)
        applyItemHeight();
}

bool Selector::event(QEvent *event)
{
    // The field and the list are the selector's own parts: assistive technology reads them
    // under the selector's name, which the form gives it after the field is made. The list
    // is made later, when it first opens or is first asked for, and named once it is whole.
    if (event->type() == QEvent::Show)
        lineEdit()->setAccessibleName(accessibleName());
    else if (event->type() == QEvent::ChildAdded
             && static_cast<QChildEvent *>(event)->child()->isWidgetType())
        QMetaObject::invokeMethod(this, &Selector::nameList, Qt::QueuedConnection);
    return QComboBox::event(event);
}

void Selector::nameList()
{
    for (QAbstractItemView *list : findChildren<QAbstractItemView *>())
        list->setAccessibleName(accessibleName());
}

// The list is made the first time it opens, not at start-up: a child does not wait for it.
void Selector::showPopup()
{
    if (!m_popupPrepared) {
        m_popupPrepared = true;
        applyItemHeight();
        nameList();
    }
    QComboBox::showPopup();
}

void Selector::applyItemHeight()
{
    if (m_itemHeight > 0)
        setItemDelegate(new FixedHeightDelegate(m_itemHeight, this));
}
