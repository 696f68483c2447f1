// The forms of the export dialog and of the feature export and import
// dialogs: their widgets, places, texts and initial states, and the button
// box's Ok and Cancel.
#include <gtest/gtest.h>

#include "otfexportdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// Widgets need an application; other tests of the program make their own,
// so this one lives only as long as the test.
struct OTFDialogs : ::testing::Test {
    // Qt keeps a reference to argc and uses argv for as long as the application lives, so all
    // three are members. They stand before app because members are destroyed in reverse order,
    // which ends the application first.
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    void SetUp() override
    {
        // Qt allows one application object at a time. Where one exists app stays null, and the
        // fixture then destroys nothing it did not make.
        if (!QCoreApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
    }
};

// A widget's object name and the grid cell it should fill, in the order getItemPosition reports
// it.
struct Place {
    const char *name;
    int row, column, rowSpan, columnSpan;
};

TEST_F(OTFDialogs, TheExportDialogsWidgetsStandWhereTheFormPutsThem)
{
    OTFExportDialog dialog;
    EXPECT_EQ(dialog.objectName(), "OTFExportDialog");
    EXPECT_EQ(dialog.size(), QSize(682, 398));
    EXPECT_EQ(dialog.windowTitle(), "OTF Export Dialog");
    // Each file kind takes two rows: a check box across all six columns, then an edit over columns
    // 0 to 4 and its browse button in column 5. Six kinds fill rows 0 to 11 with 18 widgets, and
    // the five table boxes share row 12, which makes the 23 items counted below. With that count
    // and every listed widget found, the grid has no room for an unlisted one.
    const Place places[] = {
        {"m_zov_checkbox", 0, 0, 1, 6}, {"m_zov_edit", 1, 0, 1, 5},  {"m_zov_browse_button", 1, 5, 1, 1},
        {"m_zfm_checkbox", 2, 0, 1, 6}, {"m_zfm_edit", 3, 0, 1, 5},  {"m_zfm_browse_button", 3, 5, 1, 1},
        {"m_cha_checkbox", 4, 0, 1, 6}, {"m_cha_edit", 5, 0, 1, 5},  {"m_cha_browse_button", 5, 5, 1, 1},
        {"m_afm_checkbox", 6, 0, 1, 6}, {"m_afm_edit", 7, 0, 1, 5},  {"m_afm_browse_button", 7, 5, 1, 1},
        {"m_uvs_checkbox", 8, 0, 1, 6}, {"m_uvs_edit", 9, 0, 1, 5},  {"m_uvs_browse_button", 9, 5, 1, 1},
        {"m_fea_checkbox", 10, 0, 1, 6}, {"m_fea_edit", 11, 0, 1, 5}, {"m_fea_browse_button", 11, 5, 1, 1},
        {"m_BASE_checkbox", 12, 0, 1, 1}, {"m_GDEF_checkbox", 12, 1, 1, 1}, {"m_GPOS_checkbox", 12, 2, 1, 1},
        {"m_GSUB_checkbox", 12, 3, 1, 1}, {"m_name_checkbox", 12, 4, 1, 1},
    };
    ASSERT_NE(dialog.gridLayout, nullptr);
    EXPECT_EQ(dialog.gridLayout->count(), 23);
    for (const Place &p : places) {
        // The lookup goes by object name, so a widget whose name was not set fails here even if
        // its member pointer is right. indexOf gives -1 for a widget outside the grid.
        QWidget *w = dialog.findChild<QWidget *>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        const int index = dialog.gridLayout->indexOf(w);
        ASSERT_GE(index, 0) << p.name;
        int row, column, rowSpan, columnSpan;
        dialog.gridLayout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(std::make_tuple(row, column, rowSpan, columnSpan),
                  std::make_tuple(p.row, p.column, p.rowSpan, p.columnSpan))
            << p.name;
    }
    // These go through the dialog's own pointers, which ties each pointer to its text. The six
    // file boxes start checked, the five table boxes unchecked.
    const struct {
        QCheckBox *box;
        const char *text;
        bool checked;
    } boxes[] = {
        {dialog.m_zov_checkbox, "Export ZOV++ Font File (*.be *.xq *.zr *.qj *.qq):", true},
        {dialog.m_zfm_checkbox, "Export ZOV++ Font Metadata File (*.zfm):", true},
        {dialog.m_cha_checkbox, "Export ZOV++ Character Layout File (*.cha):", true},
        {dialog.m_afm_checkbox, "Export Adobe Font Metrics File (*.afm):", true},
        {dialog.m_fea_checkbox, "Export Feature File (*.fea):", true},
        {dialog.m_uvs_checkbox, "Export Unicode Variation Sequence File (*.uvs)", true},
        {dialog.m_BASE_checkbox, "'BASE' Table", false},
        {dialog.m_GDEF_checkbox, "'GDEF' Table", false},
        {dialog.m_GPOS_checkbox, "'GPOS' Table", false},
        {dialog.m_GSUB_checkbox, "'GSUB' Table", false},
        {dialog.m_name_checkbox, "'name' Table", false},
    };
    for (const auto &b : boxes) {
        EXPECT_EQ(b.box->text(), b.text);
        EXPECT_EQ(b.box->isChecked(), b.checked) << b.text;
    }
    for (QPushButton *b : {dialog.m_zov_browse_button, dialog.m_zfm_browse_button, dialog.m_cha_browse_button,
                           dialog.m_afm_browse_button, dialog.m_fea_browse_button, dialog.m_uvs_browse_button})
        EXPECT_EQ(b->text(), "Browse ...");
    // The grid, the spacer, the button box.
    ASSERT_EQ(dialog.verticalLayout->count(), 3);
    EXPECT_EQ(dialog.verticalLayout->itemAt(0)->layout(), dialog.gridLayout);
    // spacerItem() is null for an item that holds a widget or a layout, so it is checked before it
    // is used.
    ASSERT_NE(dialog.verticalLayout->itemAt(1)->spacerItem(), nullptr);
    EXPECT_EQ(dialog.verticalLayout->itemAt(1)->spacerItem()->sizeHint(), QSize(20, 2));
    EXPECT_EQ(dialog.verticalLayout->itemAt(1)->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(dialog.verticalLayout->itemAt(2)->widget(), dialog.m_button_box);
}

TEST_F(OTFDialogs, TheFeatureDialogsListTheFiveTables)
{
    OTFFeatureExportDialog exportDialog;
    OTFFeatureImportDialog importDialog;
    // Boxes are listed in the order of the tables array below, since one index picks the box, its
    // name and its text.
    const struct {
        QDialog *dialog;
        const char *name, *title, *label, *prefix;
        QSize size;
        QVBoxLayout *layout;
        QLabel *labelWidget;
        std::vector<QCheckBox *> boxes;
    } cases[] = {
        {&exportDialog, "OTFFeatureExportDialog", "Feature Export Dialog",
         "Choose which of the existing tables you wish to export:", "Export", QSize(464, 201),
         exportDialog.verticalLayout, exportDialog.label,
         {exportDialog.m_checkbox_BASE, exportDialog.m_checkbox_GDEF, exportDialog.m_checkbox_GPOS,
          exportDialog.m_checkbox_GSUB, exportDialog.m_checkbox_name}},
        {&importDialog, "OTFFeatureImportDialog", "Feature Import Dialog",
         "Choose which of the imported layout tables you wish to add, replace, or merge:",
         "Add imported version of", QSize(571, 202), importDialog.verticalLayout, importDialog.label,
         {importDialog.m_checkbox_BASE, importDialog.m_checkbox_GDEF, importDialog.m_checkbox_GPOS,
          importDialog.m_checkbox_GSUB, importDialog.m_checkbox_name}},
    };
    const char *tables[] = {"BASE", "GDEF", "GPOS", "GSUB", "name"};
    for (const auto &c : cases) {
        EXPECT_EQ(c.dialog->objectName(), c.name);
        EXPECT_EQ(c.dialog->windowTitle(), c.title);
        EXPECT_EQ(c.dialog->size(), c.size);
        EXPECT_EQ(c.dialog->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        // 16777215 is Qt's own limit on a widget's size, so the dialog sets no maximum.
        EXPECT_EQ(c.dialog->maximumSize(), QSize(16777215, 16777215));
        EXPECT_EQ(c.labelWidget->text(), c.label);
        // Label, five boxes and one item after them make seven. The check also keeps the itemAt
        // calls below within the layout, where i + 1 steps over the label.
        ASSERT_EQ(c.layout->count(), 7);
        EXPECT_EQ(c.layout->itemAt(0)->widget(), c.labelWidget);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c.layout->itemAt(i + 1)->widget(), c.boxes[i]);
            // The import merges 'name' into the font's own.
            const bool merged = c.dialog == &importDialog && i == 4;
            // For 'GPOS' this gives "Export 'GPOS' table." in one dialog and "Add imported version
            // of 'GPOS' table." in the other.
            EXPECT_EQ(c.boxes[i]->text(),
                      QString("%1 '%2' table.").arg(merged ? "Merge imported version of" : c.prefix, tables[i]));
            EXPECT_EQ(c.boxes[i]->objectName(), QString("m_checkbox_%1").arg(tables[i]));
            EXPECT_FALSE(c.boxes[i]->isChecked());
        }
    }
}

TEST_F(OTFDialogs, OkAcceptsAndCancelRejects)
{
    OTFExportDialog a;
    OTFFeatureExportDialog b;
    OTFFeatureImportDialog c;
    b.m_checkbox_GPOS->setChecked(true); // OK waits for a table to export
    const std::pair<QDialog *, QDialogButtonBox *> dialogs[] = {
        {&a, a.m_button_box}, {&b, b.m_button_box}, {&c, c.m_button_box}};
    for (const auto &[dialog, box] : dialogs) {
        EXPECT_EQ(box->orientation(), Qt::Horizontal);
        EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        // Each dialog is shown and closed twice, Ok first, so it must work again after it was
        // accepted.
        for (const auto &[button, result] : {std::pair{QDialogButtonBox::Ok, QDialog::Accepted},
                                             std::pair{QDialogButtonBox::Cancel, QDialog::Rejected}}) {
            // -1 is neither Accepted (1) nor Rejected (0), so a result left from the click before,
            // or the initial 0, cannot pass for this one.
            dialog->setResult(-1);
            // show() returns at once, unlike exec(), so the test can click by itself. The dialog
            // has to be visible for the last check to prove that the click hid it.
            dialog->show();
            QSignalSpy finished(dialog, &QDialog::finished);
            box->button(button)->click();
            EXPECT_EQ(dialog->result(), result) << dialog->objectName().toStdString();
            EXPECT_EQ(finished.count(), 1);
            EXPECT_FALSE(dialog->isVisible());
        }
    }
}

} // namespace
