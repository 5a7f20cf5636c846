// The runner core's component types, as the game's content names them.
#include "TesmarGroup.Runner/background.h"
#include "TesmarGroup.Runner/camera_fit.h"
#include "TesmarGroup.Runner/collision_trackers.h"
#include "TesmarGroup.Runner/game_facade.h"
#include "TesmarGroup.Runner/game_input.h"
#include "TesmarGroup.Runner/health_system.h"
#include "TesmarGroup.Runner/level_changer.h"
#include "TesmarGroup.Runner/level_elements.h"
#include "TesmarGroup.Runner/score_handlers.h"
#include "platform/engine/component_registry.h"

namespace TesmarGroup::Runner {
namespace {

using engine::RegisterComponent;

// The bases, so that content may name them where a field takes any kind.
const engine::ComponentType& kGameService = RegisterComponent<GameService>("TesmarGroup.Runner.GameService");
// Speed() is pure virtual, so this type cannot be instantiated itself; a derived type such as
// SimpleGameSpeed fills the gameSpeed field of GameTime. As with the other entries, the reference
// exists for its initialiser, which does the registering.
const engine::ComponentType& kGameSpeed = RegisterComponent<GameSpeed>("TesmarGroup.Runner.GameSpeed");
// scoreChanged is not listed here but on both concrete handlers below, so a further handler has to
// list it as well.
const engine::ComponentType& kScoreHandler = RegisterComponent<ScoreHandler>("TesmarGroup.Runner.ScoreHandler");
// Like the score base, it leaves its event, onSwipe, to the entries of the concrete inputs.
const engine::ComponentType& kGameInput = RegisterComponent<GameInput>("TesmarGroup.Runner.GameInput");
// The spawner fields of LevelChanger and LevelElements have this base type, so they do not depend
// on how a spawner picks its elements.
const engine::ComponentType& kSpawner = RegisterComponent<Spawner>("TesmarGroup.Runner.Spawner");
// RunnerLevel refers to its spawner data by this type. The base's two lists, obstacles and
// collectables, are registered with SpawnerData.
const engine::ComponentType& kAbstractSpawnerData =
    RegisterComponent<AbstractSpawnerData>("TesmarGroup.Runner.AbstractSpawnerData");
// Its four fields are listed on TimedLevelChanger, the type that decides when a level changes.
const engine::ComponentType& kLevelChanger = RegisterComponent<LevelChanger>("TesmarGroup.Runner.LevelChanger");
// The component Spawner::Create looks up on each new instance; Report ignores a null result, so
// such an instance is never announced.
const engine::ComponentType& kGameElement = RegisterComponent<GameElement>("TesmarGroup.Runner.GameElement");
// Report tests for Obstacle first and Collectable second; an element that is neither raises no
// event.
const engine::ComponentType& kCollectable = RegisterComponent<Collectable>("TesmarGroup.Runner.Collectable");
const engine::ComponentType& kBooster = RegisterComponent<Booster>("TesmarGroup.Runner.Booster");

// The speed scales CurrentTime only. At 0, game time stands still, and with it level changes and
// spawning, while RealTime goes on.
const engine::ComponentType& kSimpleGameSpeed =
    RegisterComponent<SimpleGameSpeed>("TesmarGroup.Runner.SimpleGameSpeed").Field("speed", &SimpleGameSpeed::speed);
// The field may stay empty: GameTime then runs at speed 1.
const engine::ComponentType& kGameTime =
    RegisterComponent<GameTime>("TesmarGroup.Runner.GameTime").Field("gameSpeed", &GameTime::gameSpeed);
// It has nothing to configure, yet as a GameService it is still collected and driven by the
// facade.
const engine::ComponentType& kPlayerFacade = RegisterComponent<PlayerFacade>("TesmarGroup.Runner.PlayerFacade");

// Each call of TrackCollision adds 1, but only while tracking: calls before the start, during a
// pause or after a stop are dropped.
const engine::ComponentType& kCollectableScoreHandler =
    RegisterComponent<CollectableScoreHandler>("TesmarGroup.Runner.CollectableScoreHandler")
        .Field("scoreChanged", &ScoreHandler::scoreChanged)
        .Operation("TrackCollision", &CollectableScoreHandler::TrackCollision);
// The curve maps game time to score and the fraction is cut off, so 12.9 scores 12. scoreChanged
// is raised on every tracked frame, even with the same score, so its listeners should be cheap.
const engine::ComponentType& kTimeScoreHandler =
    RegisterComponent<TimeScoreHandler>("TesmarGroup.Runner.TimeScoreHandler")
        .Field("scoreChanged", &ScoreHandler::scoreChanged)
        .Field("gameTime", &TimeScoreHandler::gameTime)
        .Field("timeToScore", &TimeScoreHandler::timeToScore);

// maxHealth is read when the service starts or SetMaxHealth is called; changing it in between
// leaves the current health alone. All four operations end in the same setter, so each raises
// onHealthChanged, and onDie whenever the result is 0.
const engine::ComponentType& kHealthSystem = RegisterComponent<HealthSystem>("TesmarGroup.Runner.HealthSystem")
                                                 .Field("maxHealth", &HealthSystem::maxHealth)
                                                 .Field("onHealthChanged", &HealthSystem::onHealthChanged)
                                                 .Field("onDie", &HealthSystem::onDie)
                                                 .Operation("ReduceHealth", &HealthSystem::ReduceHealth)
                                                 .Operation("RaiseHealth", &HealthSystem::RaiseHealth)
                                                 .Operation("SetMaxHealth", &HealthSystem::SetMaxHealth)
                                                 .Operation("RemoveAllHealth", &HealthSystem::RemoveAllHealth);
// A heart begins in the disabled state, so a first Disable raises nothing while a first Enable
// does. SetActive switches the whole game object and leaves that state untouched.
const engine::ComponentType& kHeart = RegisterComponent<Heart>("TesmarGroup.Runner.Heart")
                                          .Field("onEnable", &Heart::onEnable)
                                          .Field("onDisable", &Heart::onDisable)
                                          .Operation("Enable", &Heart::Enable)
                                          .Operation("Disable", &Heart::Disable)
                                          .Operation("SetActive", &Heart::SetActive);
// The order of _hearts matters: the first is lit first and goes out last. SetHealth takes an int,
// the same argument that HealthSystem's onHealthChanged passes. SetMaxHealth shows or hides
// hearts, and does not light them.
const engine::ComponentType& kLifeSystemView = RegisterComponent<LifeSystemView>("TesmarGroup.Runner.LifeSystemView")
                                                   .Field("_hearts", &LifeSystemView::_hearts)
                                                   .Operation("SetHealth", &LifeSystemView::SetHealth)
                                                   .Operation("SetMaxHealth", &LifeSystemView::SetMaxHealth);

// onDrag, onPointerDown and onPointerUp pass positions, onSwipe passes the difference between two.
// A constant cameraOffset therefore shifts the first three and cancels out of the swipe.
const engine::ComponentType& kSwipeInput = RegisterComponent<SwipeInput>("TesmarGroup.Runner.SwipeInput")
                                               .Field("inputCamera", &SwipeInput::inputCamera)
                                               .Field("cameraOffset", &SwipeInput::cameraOffset)
                                               .Field("onSwipe", &GameInput::onSwipe)
                                               .Field("onDrag", &SwipeInput::onDrag)
                                               .Field("onPointerDown", &SwipeInput::onPointerDown)
                                               .Field("onPointerUp", &SwipeInput::onPointerUp);
// distance is the whole length of the swipe sent for one key press; holding the key sends no more.
// A listener with a minimum swipe length needs a distance above it.
const engine::ComponentType& kKeyboardSwipeInput =
    RegisterComponent<KeyboardSwipeInput>("TesmarGroup.Runner.KeyboardSwipeInput")
        .Field("distance", &KeyboardSwipeInput::distance)
        .Field("onSwipe", &GameInput::onSwipe);

// Only the four lower-case events are listed, as the capitalised ones are for subscribers in code.
// Restart has no event of its own here and shows up as started. The strings are what content
// refers to, so renaming a method needs only the member pointer changed, while renaming a string
// changes what content has to say.
const engine::ComponentType& kGameFacade = RegisterComponent<GameFacade>("TesmarGroup.Runner.GameFacade")
                                               .Field("started", &GameFacade::started)
                                               .Field("ended", &GameFacade::ended)
                                               .Field("paused", &GameFacade::paused)
                                               .Field("resumed", &GameFacade::resumed)
                                               .Operation("StartGame", &GameFacade::StartGame)
                                               .Operation("EndGame", &GameFacade::EndGame)
                                               .Operation("Restart", &GameFacade::Restart)
                                               .Operation("Pause", &GameFacade::Pause)
                                               .Operation("Resume", &GameFacade::Resume);

// Its type alone matters to the spawner, which raises ObstacleSpawned for it.
const engine::ComponentType& kObstacle = RegisterComponent<Obstacle>("TesmarGroup.Runner.Obstacle");
const engine::ComponentType& kSimpleCollectable =
    RegisterComponent<SimpleCollectable>("TesmarGroup.Runner.SimpleCollectable");

// The first two fields are declared in the abstract base and listed here beside SpawnerData's own.
// Another kind of spawner data would have to list them again in its entry.
const engine::ComponentType& kSpawnerData = RegisterComponent<SpawnerData>("TesmarGroup.Runner.SpawnerData")
                                                .Field("obstacles", &AbstractSpawnerData::obstacles)
                                                .Field("collectables", &AbstractSpawnerData::collectables)
                                                .Field("obstacleSpawnDelay", &SpawnerData::obstacleSpawnDelay)
                                                .Field("obstacleSpeedCurve", &SpawnerData::obstacleSpeedCurve)
                                                .Field("rateOfCollectableCurve", &SpawnerData::rateOfCollectableCurve);
// Without lineEnd everything appears at lineStart, and without either at the origin. Without
// gameTime nothing is spawned. The level data is no field here: it arrives through SetSpawnerData
// when a level is entered.
const engine::ComponentType& kRandomSpawner = RegisterComponent<RandomSpawner>("TesmarGroup.Runner.RandomSpawner")
                                                  .Field("lineStart", &RandomSpawner::lineStart)
                                                  .Field("lineEnd", &RandomSpawner::lineEnd)
                                                  .Field("parent", &RandomSpawner::parent)
                                                  .Field("gameTime", &RandomSpawner::gameTime);
// The field is read when the component is enabled; a spawner set later is not heard until it is
// disabled and enabled again.
const engine::ComponentType& kLevelElements =
    RegisterComponent<LevelElements>("TesmarGroup.Runner.LevelElements").Field("spawner", &LevelElements::spawner);

// The three trackers use the same field name, onCollision, each bound to its own class.
const engine::ComponentType& kObstacleCollisionTracker =
    RegisterComponent<ObstacleCollisionTracker>("TesmarGroup.Runner.ObstacleCollisionTracker")
        .Field("onCollision", &ObstacleCollisionTracker::onCollision);
const engine::ComponentType& kCollectableCollisionTracker =
    RegisterComponent<CollectableCollisionTracker>("TesmarGroup.Runner.CollectableCollisionTracker")
        .Field("onCollision", &CollectableCollisionTracker::onCollision);
const engine::ComponentType& kSimpleCollectableCollisionTracker =
    RegisterComponent<SimpleCollectableCollisionTracker>("TesmarGroup.Runner.SimpleCollectableCollisionTracker")
        .Field("onCollision", &SimpleCollectableCollisionTracker::onCollision);
// The registered name includes the nested Utility namespace, unlike the others in this list.
const engine::ComponentType& kGameObjectDestroer =
    RegisterComponent<Utility::GameObjectDestroer>("TesmarGroup.Runner.Utility.GameObjectDestroer");

const engine::ComponentType& kBackgroundTile =
    RegisterComponent<BackgroundTile>("TesmarGroup.Runner.BackgroundTile").Field("height", &BackgroundTile::height);
// A RunnerLevel points to one of these. When the level is entered it goes to the scroller and to
// the listeners, who receive null if the level has none.
const engine::ComponentType& kLevelBackground = RegisterComponent<LevelBackground>("TesmarGroup.Runner.LevelBackground")
                                                    .Field("start", &LevelBackground::start)
                                                    .Field("tiles", &LevelBackground::tiles)
                                                    .Field("transition", &LevelBackground::transition);
const engine::ComponentType& kBackgroundTileFactory =
    RegisterComponent<BackgroundTileFactory>("TesmarGroup.Runner.BackgroundTileFactory")
        .Field("backgroundParents", &BackgroundTileFactory::backgroundParents);
// No background is listed as a field, since the scroller gets it through StartLevel on a level
// change.
const engine::ComponentType& kBackgroundScroller =
    RegisterComponent<BackgroundScroller>("TesmarGroup.Runner.BackgroundScroller")
        .Field("gameTime", &BackgroundScroller::gameTime)
        .Field("gameCamera", &BackgroundScroller::gameCamera)
        .Field("scrollingSpeed", &BackgroundScroller::scrollingSpeed)
        .Field("factory", &BackgroundScroller::factory);

// levelDuration counts game time, not real time: the default of 30 passes in 15 real seconds at
// speed 2.
const engine::ComponentType& kRunnerLevel = RegisterComponent<RunnerLevel>("TesmarGroup.Runner.RunnerLevel")
                                                .Field("background", &RunnerLevel::background)
                                                .Field("spawnerData", &RunnerLevel::spawnerData)
                                                .Field("levelDuration", &RunnerLevel::levelDuration);
// The first four fields come from the LevelChanger base. The order of levels is the order of play,
// and after the last the first returns. Without gameTime the changer enters the first level and
// stays there.
const engine::ComponentType& kTimedLevelChanger =
    RegisterComponent<TimedLevelChanger>("TesmarGroup.Runner.TimedLevelChanger")
        .Field("scroller", &LevelChanger::scroller)
        .Field("spawner", &LevelChanger::spawner)
        .Field("levelBackgroundChanged", &LevelChanger::levelBackgroundChanged)
        .Field("spawnerDataChanged", &LevelChanger::spawnerDataChanged)
        .Field("gameTime", &TimedLevelChanger::gameTime)
        .Field("levels", &TimedLevelChanger::levels);

const engine::ComponentType& kCameraPivot =
    RegisterComponent<CameraPivot>("TesmarGroup.Runner.CameraPivot").Field("pivot", &CameraPivot::pivot);
// Configured by fields alone, as is the camera pivot above; neither offers an operation.
const engine::ComponentType& kCameraScaler = RegisterComponent<CameraScaler>("TesmarGroup.Runner.CameraScaler")
                                                 .Field("widthOrHeight", &CameraScaler::widthOrHeight)
                                                 .Field("referenceResolution", &CameraScaler::referenceResolution)
                                                 .Field("referenceSize", &CameraScaler::referenceSize)
                                                 .Field("referenceFov", &CameraScaler::referenceFov);

}  // namespace
}  // namespace TesmarGroup::Runner
