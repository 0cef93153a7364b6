/*
 * Paints one calendar cell from the values given to show(). It decides nothing about claims itself
 * and remembers only the state it was last given. Each part of the cell is optional, and one that
 * is not set is skipped.
 */
#include "platform/services/RewardDayCell.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace ld {

LD_COMPONENT(RewardDayCell, c) {
    c.help("One day of the daily-reward calendar: its number, its prize and whether it was claimed");
    c.field("frame", &RewardDayCell::frame, "The cell's background, coloured by its state");
    c.field("title", &RewardDayCell::title, "The text that names the day");
    c.field("prize", &RewardDayCell::prize, "The text that names the day's prize");
    c.field("icon", &RewardDayCell::icon, "The prize's picture");
    c.field("mark", &RewardDayCell::mark, "Shown once the day is claimed");
    c.field("laterColor", &RewardDayCell::laterColor, "Frame colour of a day still to come");
    c.field("readyColor", &RewardDayCell::readyColor, "Frame colour of the day that can be claimed now");
    c.field("claimedColor", &RewardDayCell::claimedColor, "Frame colour of a claimed day");
}

void RewardDayCell::show(int day, const std::string& prize_text, const Asset<Sprite>& prize_icon, State state) {
    state_ = state;
    if (Image* f = frame.get())
        f->color = state == State::Ready ? readyColor : state == State::Claimed ? claimedColor : laterColor;
    // The number is printed as passed, so the caller must count from 1 for the first cell to read
    // "Day 1".
    if (Text* t = title.get()) t->set_text("Day " + std::to_string(day));
    if (Text* p = prize.get()) p->set_text(prize_text);
    if (Image* i = icon.get()) {
        // Assigned even when empty, so a cell shown again for another prize does not keep the old
        // picture; its object is then hidden.
        i->sprite = prize_icon;
        if (i->object().active_self() != static_cast<bool>(prize_icon)) i->object().set_active(static_cast<bool>(prize_icon));
    }
    // The mark is switched both ways, so a cell that goes back from Claimed to another state loses
    // it.
    if (Object* m = mark.get(); m && m->active_self() != (state == State::Claimed)) m->set_active(state == State::Claimed);
}

}  // namespace ld
