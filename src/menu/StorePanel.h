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
    bool opened_ = false;  // opened before its start ran: start must not hide it
};

}  // namespace ld
