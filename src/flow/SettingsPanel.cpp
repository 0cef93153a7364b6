/*
 * Shows and hides the settings canvas, switches its pages and lends the screen to the layout
 * editor. page_ holds the current page across closing and opening. EditLayout() hides the panel
 * and sets editing_; update() watches for the editor to close and then brings the panel back. The
 * setting values themselves are handled by the widgets, apart from the layout reset.
 */
#include "flow/SettingsPanel.h"

#include <algorithm>

#include "flow/Settings.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "player/LayoutEditor.h"

namespace ld {

LD_COMPONENT(SettingsPanel, c) {
    c.help("The settings panel: Open, Close, ShowPage, EditLayout (the layout editor), ResetLayout");
    c.field("panel", &SettingsPanel::panel, "The panel's canvas, hidden until opened");
    c.field("pages", &SettingsPanel::pages, "The pages, one shown at a time");
    c.field("tabs", &SettingsPanel::tabs, "Each page's tab button, coloured while its page shows");
    c.field("editor", &SettingsPanel::editor, "The layout editor that \"Move buttons\" opens");
    c.field("chosenColor", &SettingsPanel::chosenColor, "The tab's colour while its page shows");
    c.field("usualColor", &SettingsPanel::usualColor, "The other tabs' colour");
    c.method("Open", &SettingsPanel::Open);
    c.method("Close", &SettingsPanel::Close);
    c.method("ShowPage", &SettingsPanel::ShowPage);
    c.method("EditLayout", &SettingsPanel::EditLayout);
    c.method("ResetLayout", &SettingsPanel::ResetLayout);
}

void SettingsPanel::start() {
    world().service<Settings>();
    if (Object* p = panel.get()) p->set_active(false);
    // The panel is already hidden here, so this picks the first page without a "page" trace.
    ShowPage(0);
}

bool SettingsPanel::is_open() const {
    const Object* p = panel.get();
    return p && p->active_self();
}

void SettingsPanel::trace(const char* event) const {
    Trace& t = world().trace();
    if (t.on())
        t.emit("panel", {{"panel", panel ? panel->path() : object().path()}, {"shown", is_open()}, {"event", event},
                         {"page", page_}});
}

void SettingsPanel::Open() {
    Object* p = panel.get();
    if (!p || p->active_self()) return;
    p->set_active(true);
    // Sets the pages and tab colours again from the remembered page; the panel is active by now,
    // so a "page" trace comes before "open".
    ShowPage(page_);
    trace("open");
}

void SettingsPanel::Close() {
    Object* p = panel.get();
    if (!p || !p->active_self()) return;
    p->set_active(false);
    trace("close");
}

void SettingsPanel::ShowPage(int page) {
    if (pages.empty()) return;
    // Out-of-range numbers go to the nearest page: with three pages, 7 shows page 2 and -1 shows
    // page 0. The empty check above matters, as the upper limit would otherwise be -1.
    page_ = std::clamp(page, 0, static_cast<int>(pages.size()) - 1);
    for (size_t i = 0; i < pages.size(); ++i)
        if (Object* o = pages[i].get()) o->set_active(static_cast<int>(i) == page_);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (Object* o = tabs[i].get())
            if (Image* image = o->get_component<Image>())
                image->color = static_cast<int>(i) == page_ ? chosenColor : usualColor;
    if (is_open()) trace("page");
}

void SettingsPanel::EditLayout() {
    LayoutEditor* e = editor.get();
    if (!e || !is_open()) return;
    e->Open();
    // If the editor did not open, the panel must stay up, since editing_ would not be set to bring
    // it back.
    if (!e->is_open()) return;
    // The panel steps aside so the player sees the controls being moved.
    if (Object* p = panel.get()) p->set_active(false);
    editing_ = true;
}

void SettingsPanel::ResetLayout() {
    // Through the editor, whose stand-ins go back with the buttons when it is open.
    if (LayoutEditor* e = editor.get())
        e->ResetLayout();
    else
        world().service<Settings>().reset_layout();
}

// Has to run while the panel is hidden, as nothing else here ends the editing state. An editor
// that is gone counts as closed.
void SettingsPanel::update() {
    if (!editing_) return;
    const LayoutEditor* e = editor.get();
    if (e && e->is_open()) return;
    editing_ = false;
    // Shown directly rather than through Open(), so the page stays as it was and no "open" is
    // traced.
    if (Object* p = panel.get()) p->set_active(true);
}

}  // namespace ld
