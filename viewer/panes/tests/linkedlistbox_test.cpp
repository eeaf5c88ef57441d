/*
 * Checks that a list box with a partner passes its top row on to that partner, whether it is
 * scrolled by its bar or from code, and that nothing passes the other way. Without a partner it
 * scrolls alone.
 */
#include <gtest/gtest.h>

#include <QScrollBar>

#include "platform/testsupport/readable.h"
#include "viewer/panes/linkedlistbox.h"

using orv::viewer::CLinkedListBox;

namespace {

// Two lists of 40 rows, a few rows high, side by side.
struct Lists {
    Lists()
    {
        window.resize(260, 90);
        components.setObjectName("lstComponents");
        materials.setObjectName("lstMaterials");
        components.setGeometry(0, 0, 120, 90);
        materials.setGeometry(130, 0, 120, 90);
        for (int i = 0; i < 40; ++i) {
            components.addItem(QString("component %1").arg(i));
            materials.addItem(QString("material %1").arg(i));
        }
        window.show();
    }
    // Declared before the lists, which take it as their parent. Members are destroyed in reverse
    // order, so the lists leave the window before it goes; otherwise it would try to delete them
    // itself.
    QWidget window;
    CLinkedListBox components{&window};
    QListWidget materials{&window};
};

TEST(LinkedListBox, PartnerFollowsTheTopRow)
{
    Lists l;
    l.components.SetPartner(&l.materials);
    orv::testing::expectReadable(l.window, "two lists");

    l.components.verticalScrollBar()->setValue(12);
    EXPECT_EQ(CLinkedListBox::TopIndex(l.components), 12);
    EXPECT_EQ(CLinkedListBox::TopIndex(l.materials), 12);

    CLinkedListBox::SetTopIndex(l.components, 3);
    EXPECT_EQ(CLinkedListBox::TopIndex(l.materials), 3) << "scrolling from code is followed too";

    l.materials.verticalScrollBar()->setValue(20);
    EXPECT_EQ(CLinkedListBox::TopIndex(l.components), 3) << "the partner does not lead";
}

TEST(LinkedListBox, WithoutPartnerScrollsAlone)
{
    Lists l;
    EXPECT_EQ(l.components.Partner(), nullptr);
    l.components.verticalScrollBar()->setValue(7);
    EXPECT_EQ(CLinkedListBox::TopIndex(l.components), 7);
    EXPECT_EQ(CLinkedListBox::TopIndex(l.materials), 0);
}

}  // namespace
