/*
 * Plays named clips through one shared source. A caller hands Play a pointer to a clip field; Play
 * finds the bank through Instance, reads the clip and passes it to PlaySound, which starts the
 * Play_Sound sequence that waits and then plays. start must run before any of this is heard, as it
 * registers the bank and fetches the source.
 */
#include "flow/AudioManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"

namespace ld {

// Starts empty and is filled by start, so Play does nothing until a bank has started.
Ref<AudioManager> AudioManager::Instance;

LD_COMPONENT(AudioManager, c) {
    c.help("The sound bank: every named effect of the house, played once after a delay");
    // Each entry ties a name to the clip member of the same name. A clip left unset makes its
    // effect silent rather than an error, since Play_Sound tests it. A new effect needs a member
    // in the header as well as an entry here.
    c.field("crouchSniff", &AudioManager::crouchSniff, "Crouching or standing up");
    c.field("drawer", &AudioManager::drawer, "Opening or closing a drawer");
    c.field("metalCabinetOpen", &AudioManager::metalCabinetOpen, "A metal locker opening");
    c.field("metalCabinetClose", &AudioManager::metalCabinetClose, "A metal locker closing");
    c.field("cabinet", &AudioManager::cabinet, "Opening or closing a cabinet door");
    c.field("fridgeDoor", &AudioManager::fridgeDoor, "Opening or closing the fridge");
    c.field("carOpen", &AudioManager::carOpen, "The car door opening");
    c.field("carClose", &AudioManager::carClose, "The car door closing");
    c.field("takeItem", &AudioManager::takeItem, "Picking an item up, and the end of a drop");
    c.field("DropItem", &AudioManager::DropItem, "A dropped item landing");
    c.field("bed", &AudioManager::bed, "Hiding under or leaving a bed");
    c.field("door", &AudioManager::door, "Opening or closing a door; the garden door");
    c.field("scream", &AudioManager::scream, "The hunter's second taunt");
    c.field("taunt1", &AudioManager::taunt1, "The hunter's first taunt");
    c.field("taunt3", &AudioManager::taunt3, "The hunter's third taunt");
    c.field("chase", &AudioManager::chase, "The hunter starting its attack");
    c.field("hit", &AudioManager::hit, "The player being struck");
    c.field("dayEffect", &AudioManager::dayEffect, "The day banner and the game-over panel");
    c.field("gearClick", &AudioManager::gearClick, "A gear put in place; the guillotine's release");
    c.field("safeOpen", &AudioManager::safeOpen, "The gear box or the big case opening");
    c.field("closetDoor", &AudioManager::closetDoor, "The toilet door");
    c.field("siphonSfx", &AudioManager::siphonSfx, "The pump");
    c.field("waterFoodStep", &AudioManager::waterFoodStep, "Getting into the bath");
    c.field("cough", &AudioManager::cough, "Coughing in gas");
    c.field("pianoFX", &AudioManager::pianoFX, "The piano scare");
    c.field("tape", &AudioManager::tape, "Putting the tape into the television");
    c.field("tvJumpscare", &AudioManager::tvJumpscare, "The television scare");
    c.field("cardAccess", &AudioManager::cardAccess, "The key card accepted");
    c.field("bigCaseOpen", &AudioManager::bigCaseOpen, "The big case lid moving");
    c.field("caseClose", &AudioManager::caseClose, "The big case closing");
    c.field("caseCreak", &AudioManager::caseCreak, "The big case starting to close");
    c.field("guillotine", &AudioManager::guillotine, "The guillotine blade");
    c.field("screwdriver", &AudioManager::screwdriver, "Removing a nail");
    c.field("unLock", &AudioManager::unLock, "A lock opening");
    c.field("craft", &AudioManager::craft, "Adding a part to the crossbow blueprint");
    c.field("garageDoor", &AudioManager::garageDoor, "The garage door");
    c.field("lever", &AudioManager::lever, "Pulling a lever");
    c.field("gateOpen", &AudioManager::gateOpen, "The case safe's door");
    c.field("cut", &AudioManager::cut, "Cutting a cable");
    c.field("sawWood", &AudioManager::sawWood, "Sawing a plank");
    c.field("enterCar", &AudioManager::enterCar, "Hiding in the car");
    c.field("exitCar", &AudioManager::exitCar, "Leaving the car");
    c.field("woodCreack", &AudioManager::woodCreack, "Ripping off a plank");
    c.field("monsterDie", &AudioManager::monsterDie, "The hunter knocked down");
    c.field("crossbowSwing", &AudioManager::crossbowSwing, "A crossbow shot");
    c.field("batSwing", &AudioManager::batSwing, "A bat swing, and a knife throw");
    c.field("bearTrap", &AudioManager::bearTrap, "A trap snapping shut on the player");
    c.field("hearthBeat", &AudioManager::hearthBeat, "A heartbeat, with the trap");
    c.field("valveTurn", &AudioManager::valveTurn, "Turning the valve");
    c.field("wrench", &AudioManager::wrench, "Fitting the wrench to the valve");
    c.field("hitBat", &AudioManager::hitBat, "The bat striking the hunter");
}

void AudioManager::start() {
    // The first bank to start wins; a later one leaves Instance alone while that bank lives. Once
    // it is destroyed the reference reads as empty, so the next bank to start can take its place.
    if (!Instance) Instance = Ref<AudioManager>(this);
    // Fetched from the bank itself and not registered as a field above.
    mySource = get_component<AudioSource>();
}

void AudioManager::PlaySound(Asset<AudioClip> clip, float volume, float delay) {
    // Returns at once; the waiting is done in the sequence, so several requests can be pending
    // together, each with its own clip, volume and delay.
    start_sequence(Play_Sound(std::move(clip), volume, delay), "Play_Sound");
}

// The clip is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could outlive the caller's object during the wait.
Task AudioManager::Play_Sound(Asset<AudioClip> clip, float volume, float delay) {
    // A wait of 0 still waits a frame, so no bank sound starts in the frame that asked for it.
    co_await wait(delay);
    // Tested after the wait, so it is the source as it stands when the sound is due that counts. A
    // missing source or clip drops the sound quietly.
    if (mySource && clip) mySource->play_one_shot(clip, volume);
}

void AudioManager::Play(Asset<AudioClip> AudioManager::*clip, float volume, float delay) {
    // The clip is picked from the bank now, not when the delay ends. Play(&AudioManager::door,
    // 0.5f, 2.0f) reads the bank's door clip at once and plays it at half volume scale about 2 s
    // later.
    if (AudioManager* bank = Instance.get()) bank->PlaySound(bank->*clip, volume, delay);
}

}  // namespace ld
