/*
 * Shows and hides two panels, the component's own object and a key sub-panel, through one helper
 * that also traces the change. Start hides both unless they have been opened already.
 */
#include "menu/StorePanel.h"

#include "menu/PanelTrace.h"
#include "platform/core/Registry.h"

namespace ld {

LD_COMPONENT(StorePanel, c) {
    c.help("The store panel (its own object) and its key sub-panel");
    c.field("BuyKeyPanel", &StorePanel::BuyKeyPanel, "The sub-panel that offers keys");
    c.method("Open_Store_Panel", &StorePanel::Open_Store_Panel);
    c.method("Close_Store_Panel", &StorePanel::Close_Store_Panel);
    c.method("Buy_KeyPanel", &StorePanel::Buy_KeyPanel);
    c.method("Close_KeyPanel", &StorePanel::Close_KeyPanel);
}

void StorePanel::start() {
    if (!opened_) object().set_active(false);
    if (Object* p = BuyKeyPanel.get(); p && !key_opened_) p->set_active(false);
}

void StorePanel::show(Object* panel, bool shown) {
    // BuyKeyPanel may be unset; its operations then do nothing and trace nothing.
    if (!panel) return;
    panel->set_active(shown);
    trace_panel(*this, *panel, shown);
}

void StorePanel::Open_Store_Panel() {
    // Raised before the panel is shown, so that start finds it set even if showing the object is
    // what makes it run.
    opened_ = true;
    show(&object(), true);
}

void StorePanel::Close_Store_Panel() { show(&object(), false); }

void StorePanel::Buy_KeyPanel() {
    key_opened_ = true;
    show(BuyKeyPanel.get(), true);
}

void StorePanel::Close_KeyPanel() { show(BuyKeyPanel.get(), false); }

}  // namespace ld
