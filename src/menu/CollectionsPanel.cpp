/*
 * Shows the card collection by colouring ten pictures from numbers in the store. OpenPanel() and
 * ClosePanel() switch this component's own object on and off and trace it, while update() reads
 * the store afresh each time, so a changed number shows without reopening the panel. The component
 * only reads the cards' numbers.
 */
#include "menu/CollectionsPanel.h"

#include "menu/PanelTrace.h"

#include <array>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/Store.h"
#include "platform/ui/Image.h"

namespace ld {

LD_COMPONENT(CollectionsPanel, c) {
    c.help("The collection panel: colours the ten card pictures as collected or not while shown");
    c.field("openColor", &CollectionsPanel::openColor, "Colour of a collected card");
    c.field("closeColor", &CollectionsPanel::closeColor, "Colour of a card still missing");
    c.field("card1", &CollectionsPanel::card1, "The picture of card 1 (store key \"card1\")");
    c.field("card2", &CollectionsPanel::card2, "The picture of card 2");
    c.field("card3", &CollectionsPanel::card3, "The picture of card 3");
    c.field("card4", &CollectionsPanel::card4, "The picture of card 4");
    c.field("card5", &CollectionsPanel::card5, "The picture of card 5");
    c.field("card6", &CollectionsPanel::card6, "The picture of card 6");
    c.field("card7", &CollectionsPanel::card7, "The picture of card 7");
    c.field("card8", &CollectionsPanel::card8, "The picture of card 8");
    c.field("card9", &CollectionsPanel::card9, "The picture of card 9");
    c.field("card10", &CollectionsPanel::card10, "The picture of card 10");
    c.method("OpenPanel", &CollectionsPanel::OpenPanel);
    c.method("ClosePanel", &CollectionsPanel::ClosePanel);
}

void CollectionsPanel::start() {
    // When OpenPanel() is what first activates the object, start() may run after it; without this
    // check it would hide the panel just opened.
    if (!opened_) object().set_active(false);
}

void CollectionsPanel::OpenPanel() {
    // Set before the activation, so a start() that follows from it already sees the flag.
    opened_ = true;
    object().set_active(true);
    trace_panel(*this, object(), true);
}

void CollectionsPanel::ClosePanel() {
    object().set_active(false);
    trace_panel(*this, object(), false);
}

void CollectionsPanel::update() {
    // Pointers to the fields, in card order: the position gives the store key, so index 0 is
    // "card1" and index 9 is "card10".
    const std::array<const Ref<Image>*, 10> cards{&card1, &card2, &card3, &card4, &card5,
                                                  &card6, &card7, &card8, &card9, &card10};
    const Store& store = world().store();
    for (size_t i = 0; i < cards.size(); ++i) {
        Image* image = cards[i]->get();
        // A card without a picture is skipped and the others keep their numbers.
        if (!image) continue;
        // The number must be above 5: a card at 5 still has the missing colour, and at 6 it counts
        // as collected.
        image->color = store.get_int("card" + std::to_string(i + 1)) > 5 ? openColor : closeColor;
    }
}

}  // namespace ld
