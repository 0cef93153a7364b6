#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ld {

class LayoutEditor;

// The settings panel, reached from the menu and from the pause panel: pages of settings behind
// tabs, each widget tied to one setting (SettingSlider, SettingButton, SettingText), applied the
// moment it changes. "Move buttons" hands over to the layout editor and comes back when it closes.
class SettingsPanel : public Component {
public:
    Ref<Object> panel;                // its canvas, hidden until opened
    std::vector<Ref<Object>> pages;   // one shown at a time
    std::vector<Ref<Object>> tabs;    // the button of each page, coloured while its page shows
    Ref<LayoutEditor> editor;
    Color chosenColor{0.55f, 0.16f, 0.12f, 0.96f};
    Color usualColor{0.16f, 0.13f, 0.12f, 0.95f};

    void Open();
    void Close();
    void ShowPage(int page);
    void EditLayout();
    void ResetLayout();
    bool is_open() const;
    int page() const noexcept { return page_; }

    void start() override;
    void update() override;

private:
    void trace(const char* event) const;
    int page_ = 0;
    bool editing_ = false;
};

}  // namespace ld
