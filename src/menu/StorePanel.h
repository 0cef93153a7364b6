#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

// The store panel (its own object) and its key sub-panel, shown and hidden by the menu's buttons.
class StorePanel : public Component {
public:
    Ref<Object> BuyKeyPanel;

    void Open_Store_Panel();
    void Close_Store_Panel();
    void Buy_KeyPanel();
    void Close_KeyPanel();

    void start() override;

private:
    void show(Object* panel, bool shown);
    // Opened before its start ran (a panel authored hidden starts when first shown): start must
    // not hide what was just opened.
    bool opened_ = false;
    bool key_opened_ = false;
};

}  // namespace ld
