#pragma once

// The CAD window tests find a window's controls by objectName.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orv::cad::testing {

// The control of the window with the name; a failure when there is none.
template <class W = QWidget>
W& in(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return *c;
}

// The texts of a list box's entries, top to bottom.
inline QStringList rowsOf(QWidget& w, const char* name)
{
    QStringList out;
    auto& list = in<QListWidget>(w, name);
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

}  // namespace orv::cad::testing
