// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>
#include <QPointer>

// A context menu shared by several controls; it remembers the control it was last
// opened for.
class PopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *parent = nullptr);

    QWidget *popupComponent() const { return m_popupComponent; }

    // The entry's caption as written, without accelerator marks that a desktop theme
    // may have added to what the menu shows.
    static QString caption(const QAction *entry);

public Q_SLOTS:
    // Opened by keyboard, the menu starts on its first entry, which a screen reader then
    // reads at once; Enter takes it. Opened by pointer, no entry is chosen until the
    // pointer or a key chooses one.
    void popupFor(QWidget *component, const QPoint &globalPos, bool byKeyboard);

private:
    QPointer<QWidget> m_popupComponent;
};
