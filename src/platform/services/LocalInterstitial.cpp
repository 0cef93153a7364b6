/*
 * Shows a modal panel with a random line of advice and stops game time until the player closes it.
 * A request passes the spacing check, opens the panel and takes the hold; update() then offers the
 * close button, and Close() or on_destroy() gives the hold back. The time of the last showing sits
 * in a world service, while the state of the panel belongs to the component.
 */
#include "platform/services/LocalInterstitial.h"

#include "platform/core/Service.h"
#include "platform/core/World.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace ld {

namespace {

constexpr const char* kHold = "interstitial";

// When the last interstitial was shown, in game time: it outlives the scenes.
class AdPacing : public Service {
public:
    using Service::Service;
    // Needed because last_shown starts at 0: without it, a first request at game time 50 would
    // look too soon after a showing at 0.
    bool any_shown = false;
    double last_shown = 0.0;
};

}  // namespace

LD_COMPONENT(LocalInterstitial, c) {
    c.help("A full-screen interstitial of the game's own: artwork and a line of advice, no network");
    c.field("panel", &LocalInterstitial::panel, "The modal canvas shown while it is up");
    c.field("adviceText", &LocalInterstitial::adviceText, "The text that shows the line of advice");
    c.field("closeButton", &LocalInterstitial::closeButton, "Offered once the close delay has passed");
    c.field("advice", &LocalInterstitial::advice, "Lines of advice, one picked at random each time");
    c.field("closeDelay", &LocalInterstitial::closeDelay, "Real seconds before it can be closed");
    c.field("minInterval", &LocalInterstitial::minInterval,
            "Seconds of play that must pass between two interstitials");
    c.method("Close", &LocalInterstitial::Close);
}

void LocalInterstitial::start() {
    if (Object* p = panel.get()) p->set_active(false);
    if (Object* b = closeButton.get()) b->set_active(false);
}

// A skipped request leaves the pacing untouched, so asking too early does not lengthen the wait.
// With an interval of 180, a showing at game time 100 blocks requests until 280.
void LocalInterstitial::RequestInterstitial() {
    trace("requested");
    AdPacing& pacing = world().service<AdPacing>();
    const double now = time().time();
    if (showing_) return trace("skipped", "showing");
    if (pacing.any_shown && now - pacing.last_shown < minInterval) return trace("skipped", "cap");
    if (!panel) return trace("skipped", "no panel");
    pacing.any_shown = true;
    pacing.last_shown = now;
    showing_ = true;
    offered_ = false;
    shown_at_ = time().real_time();
    if (Text* t = adviceText.get(); t && !advice.empty())
        t->set_text(advice[static_cast<size_t>(world().random().range(0, static_cast<int>(advice.size())))]);
    if (Object* b = closeButton.get()) b->set_active(false);
    panel->set_active(true);
    world().time().hold(kHold);
    trace("shown");
}

void LocalInterstitial::update() {
    // Real time: game time stands still while it is shown.
    if (!showing_ || offered_ || time().real_time() - shown_at_ < closeDelay - 1e-9) return;
    offered_ = true;
    if (Object* b = closeButton.get()) b->set_active(true);
}

void LocalInterstitial::Close() {
    // Checking offered_ as well keeps a call made before the close delay has passed from ending
    // the showing early.
    if (!showing_ || !offered_) return;
    showing_ = false;
    offered_ = false;
    if (Object* p = panel.get()) p->set_active(false);
    world().time().let_go(kHold);
    trace("closed");
}

void LocalInterstitial::on_destroy() {
    // Gone with its scene while shown: game time must not stay held.
    if (showing_) world().time().let_go(kHold);
    showing_ = false;
}

void LocalInterstitial::trace(const char* event, const char* reason) const {
    Trace& t = world().trace();
    if (!t.on()) return;
    if (reason)
        t.emit("ad", {{"event", event}, {"reason", reason}});
    else
        t.emit("ad", {{"event", event}});
}

}  // namespace ld
