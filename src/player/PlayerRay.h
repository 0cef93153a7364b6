#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/io/Template.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"

namespace ld {

class CharacterController;
class Text;

// The player's hands and eyes: casts the look ray once a frame into `hit`, which every device and
// the crosshair read, shows the action buttons that fit it, takes and drops the one held item,
// works doors, drawers and cabinets on "take", and crouches.
class PlayerRay : public Component, public ControllerHitHandler {
public:
    RaycastHit hit;
    Ref<Object> headRayPoint;
    Ref<Object> cam;
    Ref<Object> playerHandObjects;
    Asset<Template> bullet;
    Ref<Text> ammoText;
    Ref<Object> bulletSpawnPoint;
    LayerMask myLayer = layers::default_raycast();

    Ref<Object> takeBtn, dropBtn, baseballHitBtn, crossbowHitBtn, knifeHitBtn, cardoorBtn, hideBtn,
        plankBtn, crouchBtn, getupBtn, trapBtn;

    Ref<CharacterController> myCharacter;
    bool hide = false;
    std::string movingObjName;  // empty while empty-handed
    bool crouch = false;

    Ref<Object> hammerHand, sawHand, vantuzHand, screwdriverHand, pliersHand, knifeHand,
        gearYellowHand, gearRedHand, gearBlueHand, batHand, paperHand, crossbowHand, bowArmHand,
        bowBodyHand, bowAmmoHand, key942Hand, cardHand, BluKeyHand, MainKeyHand, leverHand,
        tapeHand, mapHand, watermelonHand, wrenchHand;

    Asset<Template> hammer, saw, vantuz, screwdriver, pliers, knife, gearYellow, gearRed, gearBlue,
        bat, paper, crossbow, bowArm, bowBody, bowAmmo, key942, card, blueKey, mainKey, lever, tape,
        map, watermelon, wrench;

    // One row of the item table: the item name, its hand object and world template, and whether
    // some device uses it up (and takes it out of the hand with DeleteItem).
    struct Item {
        const char* name;
        Ref<Object> PlayerRay::*hand;
        Asset<Template> PlayerRay::*world;
        bool consumed;
    };
    static std::span<const Item> items();
    // The row of an item name, or none.
    static const Item* find_item(std::string_view name);

    // Shows the hand object of an item just picked up (the caller has set movingObjName).
    void TakeItem(std::string itemName);
    // Throws the held item into the world; `playerControlled` drops alert the hunter.
    void DropItem(bool playerControlled);
    // Removes a used-up item from the hand without a world object.
    void DeleteItem();
    // Four seconds after a drop, calls the hunter to the dropped object.
    Task SendDropPos();

    // The hand weapons' frame step (bat, crossbow, knife and their shared cool-down).
    void WeaponStep();
    // The crossbow's shot 0.2 s after the press, and the carrot's tag change 2 s after it flew.
    Task Shoot();
    Task changeTag(Ref<Object> bullet);
    // The knife's throw 0.2 s after the press, if it is still in the hand.
    Task KnifeShoot();
    // Three seconds after a throw the hunter counts hits as the knife's no longer.
    void GoKnifeCut();
    int carrots() const noexcept { return carrotAmmo; }
    float weapon_timer() const noexcept { return batTimer; }

    // Walking into the hunter's fallen body or a push object shoves it.
    void on_controller_collider_hit(const ControllerColliderHit& hit) override;

    // Something was within 1 m above the head at the latest roof test.
    bool roof_above() const { return static_cast<bool>(isRoof); }
    Object* last_dropped() const { return myGlobalSpawnObj.get(); }

    // A button is shown exactly while its object is active; a missing button is left alone.
    static void show(const Ref<Object>& button, bool shown);

    void start() override;
    void update() override;

private:
    void Take();
    void CrouchToggle();
    void SetHeight(float height);

    float batTimer = 0.0f;
    RaycastHit isRoof;
    int carrotAmmo = 10;
    Ref<Object> myGlobalSpawnObj;
    float authoredHeight = 0.0f;  // the capsule's at start, which the head point is placed for
};

}  // namespace ld
