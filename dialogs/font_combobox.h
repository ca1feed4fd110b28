// The font name list: fills itself with the installed outline font families
// when a dialog attaches it to its drop-down list.
#pragma once
#include "platform/ui/afxwin.h"

class CFontCombobox : public CComboBox {
  protected:
    void PreSubclassWindow() override;
};
