// The font name drop-down list of the Settings page.
#include "dialogs/font_combobox.h"

void CFontCombobox::PreSubclassWindow() {
    // The control sorts (its template asks for it), so each name lands in
    // alphabetical order whatever order the catalogue gives.
    for (const CString& family : LvxEnumOutlineFontFamilies())
        AddString(family);
    CComboBox::PreSubclassWindow();
}
