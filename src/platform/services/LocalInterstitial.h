#pragma once
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/services/AdService.h"

namespace ld {

class Text;

// The interstitial the game shows on its own, with no network and nothing tracked: a full-screen
// panel of the game's artwork and one line of advice for the house. It takes every touch and key
// while shown (its canvas is modal), holds game time so nothing happens behind it, and offers its
// close button once `closeDelay` real seconds have passed. At most one is shown per `minInterval`
// seconds of play (game time, so pauses do not count); a request inside that is skipped. The
// spacing is kept by the world, so reloading a scene does not reset it. Every request is traced
// as "ad" {event: requested | shown | skipped | closed}.
class LocalInterstitial : public AdService {
public:
    Ref<Object> panel;        // the modal canvas shown while the interstitial is up
    Ref<Text> adviceText;     // where the line of advice goes
    Ref<Object> closeButton;  // shown once the close delay has passed
    std::vector<std::string> advice;
    float closeDelay = 2.0f;
    float minInterval = 180.0f;

    void RequestInterstitial() override;
    bool Showing() const override { return showing_; }
    // The close button's operation; does nothing until the button is offered.
    void Close();
    bool close_offered() const noexcept { return offered_; }

    void start() override;
    void update() override;
    void on_destroy() override;

private:
    void trace(const char* event, const char* reason = nullptr) const;
    bool showing_ = false;
    bool offered_ = false;
    double shown_at_ = 0.0;  // real clock
};

}  // namespace ld
