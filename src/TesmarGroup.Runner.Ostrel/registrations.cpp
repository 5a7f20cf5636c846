// The lane variant's component types, as the game's content names them.
#include "TesmarGroup.Runner.Ostrel/animated_elements.h"
#include "TesmarGroup.Runner.Ostrel/booster_game_speed.h"
#include "TesmarGroup.Runner.Ostrel/elements_movement.h"
#include "TesmarGroup.Runner.Ostrel/final_score.h"
#include "TesmarGroup.Runner.Ostrel/line_spawner.h"
#include "TesmarGroup.Runner.Ostrel/player_animation.h"
#include "TesmarGroup.Runner.Ostrel/record_container.h"
#include "TesmarGroup.Runner.Ostrel/score_level_changer.h"
#include "TesmarGroup.Runner.Ostrel/shield.h"
#include "TesmarGroup.Runner.Ostrel/tutorial.h"
#include "TesmarGroup.Runner.Ostrel/vibration.h"
#include "platform/engine/component_registry.h"

namespace TesmarGroup::Runner::Ostrel {
namespace {

using engine::RegisterComponent;
using Alignment = LineObstacle::LineAlignment;
// One table serves both the obstacles and the lanes, so the same text means the same side in each.
// It stands above its users because variables in a file are initialised in order of definition.
// The names are paired with their values explicitly, as the values 0, 1, 2, 4 are not consecutive.
const engine::EnumNames<Alignment> kAlignments = {
    {"None", Alignment::None}, {"Left", Alignment::Left}, {"Center", Alignment::Center}, {"Right", Alignment::Right}};

// The moving event carries a Side, which is the parameter PlayerAnimation::Move takes, so the two
// fit together. Move(float) and Lane are not listed: Update drives the first, and the second is a
// query for C++ callers.
const engine::ComponentType& kPlayerMovement =
    RegisterComponent<PlayerMovement>("TesmarGroup.Runner.Ostrel.PlayerMovement")
        .Field("player", &PlayerMovement::player)
        .Field("defaultPosition", &PlayerMovement::defaultPosition)
        .Field("minDistance", &PlayerMovement::minDistance)
        .Field("speed", &PlayerMovement::speed)
        .Field("positions", &PlayerMovement::positions)
        .Field("moving", &PlayerMovement::moving)
        .Field("sideChange", &PlayerMovement::sideChange)
        .Receiver("Swipe", &PlayerMovement::Swipe);
// Move ignores calls while the service is not enabled or the animator is unset, so events that
// arrive before the start have no effect on the figure.
const engine::ComponentType& kPlayerAnimation =
    RegisterComponent<PlayerAnimation>("TesmarGroup.Runner.Ostrel.PlayerAnimation")
        .Field("animator", &PlayerAnimation::animator)
        .Receiver("Move", &PlayerAnimation::Move)
        .Operation("CollideWithObstacle", &PlayerAnimation::CollideWithObstacle);
// Elements stand still until gameTime and elements are set and SetData has delivered the level's
// data. SetData throws on null, so whatever raises it has to pass a real object.
const engine::ComponentType& kElementsMovement =
    RegisterComponent<ElementsMovement>("TesmarGroup.Runner.Ostrel.ElementsMovement")
        .Field("gameTime", &ElementsMovement::gameTime)
        .Field("elements", &ElementsMovement::elements)
        .Receiver("SetData", &ElementsMovement::SetData);

// Flip throws std::logic_error when canBeFlip is false, so an event wired to it needs that field
// set on the same obstacle.
const engine::ComponentType& kLineObstacle = RegisterComponent<LineObstacle>("TesmarGroup.Runner.Ostrel.LineObstacle")
                                                 .Field("alignment", &LineObstacle::alignment, kAlignments)
                                                 .Field("canBeFlip", &LineObstacle::canBeFlip)
                                                 .Operation("Flip", &LineObstacle::Flip);
// The nested class is registered as a component type of its own, because each lane object carries
// one. The spawner compares its alignment with that of the obstacles.
const engine::ComponentType& kPositionsData =
    RegisterComponent<LineSpawner::PositionsData>("LineSpawner.PositionsData")
        .Field("alignment", &LineSpawner::PositionsData::alignment, kAlignments);
// The class sits outside the namespace, and its registered name has no prefix either. The
// obstacles curve is read at the game time and gives the upper bound of the random draw, not a
// fixed count. The collectable field is a chance per free lane: 0.1 fills about one in ten.
const engine::ComponentType& kLineSpawner = RegisterComponent<LineSpawner>("LineSpawner")
                                                .Field("gameTime", &LineSpawner::gameTime)
                                                .Field("parent", &LineSpawner::parent)
                                                .Field("obstacles", &LineSpawner::obstacles)
                                                .Field("collectable", &LineSpawner::collectable)
                                                .Field("positions", &LineSpawner::positions);

// SpeedUp takes the multiplier first and the duration second, the order in which
// SpeedBoosterCollisionTracker raises its event. Both are floats, so a swap on either side would
// still compile and give, say, a speed of 5 for 2 s instead of 2 for 5 s.
const engine::ComponentType& kBoosterGameSpeed =
    RegisterComponent<BoosterGameSpeed>("TesmarGroup.Runner.Ostrel.BoosterGameSpeed")
        .Field("gameTime", &BoosterGameSpeed::gameTime)
        .Field("onEnableBooster", &BoosterGameSpeed::onEnableBooster)
        .Field("onDisableBooster", &BoosterGameSpeed::onDisableBooster)
        .Receiver("SpeedUp", &BoosterGameSpeed::SpeedUp);

// Values of 0 or less for speedMultiplier or duration make SpeedUp throw once they reach it. The
// destroyAnimationDuration has to cover the animation that onDestroy starts, since the object is
// destroyed when it runs out.
const engine::ComponentType& kSpeedBooster =
    RegisterComponent<SpeedBooster>("TesmarGroup.Runner.Ostrel.SpeedBooster")
        .Field("speedMultiplier", &SpeedBooster::speedMultiplier)
        .Field("duration", &SpeedBooster::duration)
        .Field("destroyAnimationDuration", &SpeedBooster::destroyAnimationDuration)
        .Field("onDestroy", &SpeedBooster::onDestroy);
// Carries no amount of lives: what the pickup is worth is up to the listeners of the tracker's
// event.
const engine::ComponentType& kLifeBooster =
    RegisterComponent<LifeBooster>("TesmarGroup.Runner.Ostrel.LifeBooster")
        .Field("destroyAnimationDuration", &LifeBooster::destroyAnimationDuration)
        .Field("onDestroy", &LifeBooster::onDestroy);
// The object still exists when onDestroy is raised, so its listeners can start an animation on it.
const engine::ComponentType& kAnimatedCollectable =
    RegisterComponent<AnimatedCollectable>("TesmarGroup.Runner.Ostrel.AnimatedCollectable")
        .Field("destroyAnimationDuration", &AnimatedCollectable::destroyAnimationDuration)
        .Field("onDestroy", &AnimatedCollectable::onDestroy);
// The event passes two floats, multiplier and duration. They are read before the booster is
// disabled, and the event is raised after that.
const engine::ComponentType& kSpeedBoosterCollisionTracker =
    RegisterComponent<SpeedBoosterCollisionTracker>("TesmarGroup.Runner.Ostrel.SpeedBoosterCollisionTracker")
        .Field("onCollision", &SpeedBoosterCollisionTracker::onCollision);
// The onCollision member comes from the DisableThenEventTracker base, so the pointer given here is
// a pointer to a base member. The class is global, hence the name without a prefix.
const engine::ComponentType& kAnimatedCollectableCollisionTracker =
    RegisterComponent<AnimatedCollectableCollisionTracker>("AnimatedCollectableCollisionTracker")
        .Field("onCollision", &AnimatedCollectableCollisionTracker::onCollision);
// Raised without arguments after the booster was disabled, so listeners learn that one was taken
// but not which.
const engine::ComponentType& kLifeBoosterCollisionTracker =
    RegisterComponent<LifeBoosterCollisionTracker>("LifeBoosterCollisionTracker")
        .Field("onCollision", &LifeBoosterCollisionTracker::onCollision);

// Both EnableShield overloads share one name, and the casts tell them apart. The form with two
// floats has the same parameter types as the event of SpeedBoosterCollisionTracker; the other
// takes a single float.
const engine::ComponentType& kShield =
    RegisterComponent<Shield>("Shield")
        .Field("gameTime", &Shield::gameTime)
        .Field("healthSystem", &Shield::healthSystem)
        .Field("additionalShieldTime", &Shield::additionalShieldTime)
        .Field("healthReduced", &Shield::healthReduced)
        .Operation("EnableShield", static_cast<void (Shield::*)(float)>(&Shield::EnableShield))
        .Receiver("EnableShield", static_cast<void (Shield::*)(float, float)>(&Shield::EnableShield))
        .Operation("ReduceHealth", &Shield::ReduceHealth);

// Containers left with the default recordKey share one stored record, so each game needs its own
// key. GetRecordCallback stands in for GetRecord, which returns a value; listeners get the number
// through recordCallback instead.
const engine::ComponentType& kRecordContainer = RegisterComponent<RecordContainer>("RecordContainer")
                                                    .Field("recordKey", &RecordContainer::recordKey)
                                                    .Field("recordCallback", &RecordContainer::recordCallback)
                                                    .Field("onLessRecord", &RecordContainer::onLessRecord)
                                                    .Field("onNewRecord", &RecordContainer::onNewRecord)
                                                    .Operation("GetRecordCallback", &RecordContainer::GetRecordCallback)
                                                    .Operation("TrySaveNewRecord", &RecordContainer::TrySaveNewRecord);

const engine::ComponentType& kTutorialView = RegisterComponent<TutorialView>("TesmarGroup.Runner.Ostrel.TutorialView")
                                                 .Field("onShow", &TutorialView::onShow)
                                                 .Field("onHide", &TutorialView::onHide)
                                                 .Operation("HidePopup", &TutorialView::HidePopup);
// The strings are the keys the content uses, so the mixed spelling of first_allPopupsShown has to
// stay in the string even if the member is renamed.
const engine::ComponentType& kTutorialGroup =
    RegisterComponent<TutorialGroup>("TesmarGroup.Runner.Ostrel.TutorialGroup")
        .Field("tutorials", &TutorialGroup::tutorials)
        .Field("allPopupsShown", &TutorialGroup::allPopupsShown)
        .Field("first_allPopupsShown", &TutorialGroup::first_allPopupsShown)
        .Field("tutorialKey", &TutorialGroup::tutorialKey)
        .Operation("ShowPopups", &TutorialGroup::ShowPopups)
        .Operation("FirstShowPopups", &TutorialGroup::FirstShowPopups)
        .Operation("ForceShowPopups", &TutorialGroup::ForceShowPopups);

// The name table is written in place because no other component here uses this enum. A value added
// to the enum needs an entry here before the content can name it.
const engine::ComponentType& kVibration = RegisterComponent<Vibration>("TesmarGroup.Runner.Ostrel.Vibration")
                                              .Field("HapticType", &Vibration::HapticType,
                                                     {{"Selection", capture::HapticType::Selection},
                                                      {"Success", capture::HapticType::Success},
                                                      {"Warning", capture::HapticType::Warning},
                                                      {"Failure", capture::HapticType::Failure},
                                                      {"LightImpact", capture::HapticType::LightImpact},
                                                      {"MediumImpact", capture::HapticType::MediumImpact},
                                                      {"HeavyImpact", capture::HapticType::HeavyImpact},
                                                      {"RigidImpact", capture::HapticType::RigidImpact},
                                                      {"SoftImpact", capture::HapticType::SoftImpact}})
                                              .Operation("Vibrate", &Vibration::Vibrate);
// Disappear adds this component at run time and sets the delay itself, replacing a value from the
// content. With a delay of 0.5 and frames of 0.2 s, what is left goes 0.3, 0.1, -0.1, so the third
// update destroys the object. A delay left at 0 ends it on the first update.
const engine::ComponentType& kDestroyAfter =
    RegisterComponent<DestroyAfter>("TesmarGroup.Runner.Ostrel.DestroyAfter").Field("delay", &DestroyAfter::delay);
// Has no fields or operations to offer; the registration just makes the type known by name.
const engine::ComponentType& kObjectFlipper =
    RegisterComponent<ObjectFlipper>("TesmarGroup.Runner.Ostrel.ObjectFlipper");
// Send raises onScore with an int, which is what RecordContainer::TrySaveNewRecord takes. Without
// a scoreHandler it does nothing, so no record is checked.
const engine::ComponentType& kFinalScore = RegisterComponent<FinalScore>("TesmarGroup.Runner.Ostrel.FinalScore")
                                               .Field("scoreHandler", &FinalScore::scoreHandler)
                                               .Field("onScore", &FinalScore::onScore)
                                               .Operation("Send", &FinalScore::Send);

// Registered with fields alone, so a level is data to the content and offers it no operation to
// call.
const engine::ComponentType& kRunnerLevel = RegisterComponent<RunnerLevel>("TesmarGroup.Runner.Ostrel.RunnerLevel")
                                                .Field("background", &RunnerLevel::background)
                                                .Field("spawnerData", &RunnerLevel::spawnerData)
                                                .Field("requirementScore", &RunnerLevel::requirementScore)
                                                .Field("canBeRepeat", &RunnerLevel::canBeRepeat);
// The fields written with LevelChanger:: are inherited. That base has no registration in this
// list, so they are named again here for the derived type, and a new base field needs its own
// line.
const engine::ComponentType& kTimedLevelChanger =
    RegisterComponent<TimedLevelChanger>("TesmarGroup.Runner.Ostrel.TimedLevelChanger")
        .Field("scroller", &LevelChanger::scroller)
        .Field("spawner", &LevelChanger::spawner)
        .Field("levelBackgroundChanged", &LevelChanger::levelBackgroundChanged)
        .Field("spawnerDataChanged", &LevelChanger::spawnerDataChanged)
        .Field("scoreHandler", &TimedLevelChanger::scoreHandler)
        .Field("levels", &TimedLevelChanger::levels);

}  // namespace
}  // namespace TesmarGroup::Runner::Ostrel
