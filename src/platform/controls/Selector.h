// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// An editable drop-down list. It reports `changed` only when the learner chooses an entry
// or edits the field, never when the program selects an entry, and typing into the field
// never adds an entry.
class Selector : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
public:
    explicit Selector(QWidget *parent = nullptr);

    // Appends an entry; the field text and the selection stay as they were.
    void addEntry(const QString &text);
    // Selects an entry and shows its text in the field, without reporting a change.
    void selectEntry(int index);

    // Height of an entry in the open list, in logical pixels.
    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int height);

    void showPopup() override;

Q_SIGNALS:
    void changed();

protected:
    bool event(QEvent *event) override;

private:
    void applyItemHeight();
    void nameList();

    bool m_popupPrepared = false;
    int m_itemHeight = 0;
};
