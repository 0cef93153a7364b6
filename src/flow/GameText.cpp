/*
 * Shows a line of text after a delay and takes it away again. Show finds the current component
 * through Instance and passes the request to Infotext, which starts the _InfoText sequence; that
 * fills the widget and schedules CloseInfoText.
 */
#include "flow/GameText.h"

#include "platform/core/World.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace ld {

Ref<GameText> GameText::Instance;

LD_COMPONENT(GameText, c) {
    c.help("The info line: one line of thoughts and hints, shown after a delay for a while");
    c.field("infoText", &GameText::infoText, "The line's text widget; its object is shown only with a line");
    c.method("CloseInfoText", &GameText::CloseInfoText);
}

void GameText::start() {
    // The latest component to start takes over the requests made through Show.
    Instance = Ref<GameText>(this);
    if (Text* t = infoText.get()) {
        t->object().set_active(false);
        t->set_text("");
    }
}

void GameText::Infotext(std::string txt, float duration, float showDelay) {
    start_sequence(_InfoText(std::move(txt), duration, showDelay), "_InfoText");
}

// The text is taken by value so that the sequence owns it across the wait, after the caller's
// string may be gone.
Task GameText::_InfoText(std::string txt, float duration, float showDelay) {
    // A wait of 0 still waits a frame: a line never shows in the frame that asked for it.
    co_await wait(showDelay);
    if (Text* t = infoText.get()) {
        t->set_text(txt);
        t->object().set_active(true);
    }
    Trace& tr = world().trace();
    if (tr.on()) tr.emit("info", {{"event", "shown"}, {"text", txt}, {"duration", duration}});
    // The duration counts from the moment of showing: a delay of 2 and a duration of 3 close the
    // line about 5 s after the request.
    invoke(&GameText::CloseInfoText, duration);
}

void GameText::CloseInfoText() {
    if (Text* t = infoText.get()) {
        t->object().set_active(false);
        t->set_text("");
    }
    Trace& tr = world().trace();
    if (tr.on()) tr.emit("info", {{"event", "closed"}});
}

void GameText::Show(std::string txt, float duration, float showDelay) {
    // With no live instance the request is dropped silently.
    if (GameText* g = Instance.get()) g->Infotext(std::move(txt), duration, showDelay);
}

}  // namespace ld
