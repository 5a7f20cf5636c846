// The design-time fields and operations content may name, for the UI kit.
#include "app/ui/bottom_menu.h"
#include "app/ui/dropdown.h"
#include "app/ui/layout_update.h"
#include "app/ui/small_helpers.h"
#include "app/ui/swipe_element.h"
#include "app/ui/tweened_dropdown.h"
#include "platform/engine/component_registry.h"

namespace {

using engine::RegisterComponent;

// Nothing here reads these references; initialising them is what runs the registrations. The
// quoted names are what content uses, so renaming one cuts off content that names it. The height
// of buttonArea is the closed height and that of dropdownContent is what opening adds, each
// counting as 0 when unset: 40 and 100 give 40 closed and 140 open.
const engine::ComponentType& kAbstractDropdown =
    RegisterComponent<AbstractDropdownMenuElement>("AbstractDropdownMenuElement")
        .Field("buttonArea", &AbstractDropdownMenuElement::buttonArea)
        .Field("dropdownContent", &AbstractDropdownMenuElement::dropdownContent)
        .Field("OnProgressorChange", &AbstractDropdownMenuElement::OnProgressorChange)
        .Operation("TryChangeState", &AbstractDropdownMenuElement::TryChangeState);
// Apart from duration, the entries point to members of AbstractDropdownMenuElement, so a change to
// those members touches this list and the two beside it.
const engine::ComponentType& kDropdown =
    RegisterComponent<DropdownMenuElement>("DropdownMenuElement")
        .Field("buttonArea", &AbstractDropdownMenuElement::buttonArea)
        .Field("dropdownContent", &AbstractDropdownMenuElement::dropdownContent)
        .Field("OnProgressorChange", &AbstractDropdownMenuElement::OnProgressorChange)
        .Field("duration", &DropdownMenuElement::duration)
        .Operation("TryChangeState", &AbstractDropdownMenuElement::TryChangeState);
// A duration of 0 makes Show and Hide jump to the end state, and OnProgressorChange is not raised
// for such a jump.
const engine::ComponentType& kNewDropdown =
    RegisterComponent<NewDropdownMenuElement>("NewDropdownMenuElement")
        .Field("buttonArea", &AbstractDropdownMenuElement::buttonArea)
        .Field("dropdownContent", &AbstractDropdownMenuElement::dropdownContent)
        .Field("OnProgressorChange", &AbstractDropdownMenuElement::OnProgressorChange)
        .Field("duration", &NewDropdownMenuElement::duration)
        .Operation("TryChangeState", &AbstractDropdownMenuElement::TryChangeState);
// Setting the field just changes the mode, while the operation also hides the open sections.
// ChangeState is not offered here; it takes an IDropdown and is reached through a section's
// TryChangeState.
const engine::ComponentType& kDropdownParent =
    RegisterComponent<DropdownMenuParent>("DropdownMenuParent")
        .Field("allowMultipleOpening", &DropdownMenuParent::allowMultipleOpening)
        .Operation("HideAll", &DropdownMenuParent::HideAll)
        .Operation("SetAllowMultipleOpening", &DropdownMenuParent::SetAllowMultipleOpening);

// An abstract base, as LayoutPass is left to the derived layouts. Its isAlwaysUpdate is listed
// with UILayout and LayoutUpdater instead.
const engine::ComponentType& kLayoutRequests =
    RegisterComponent<LayoutRequests>("LayoutRequests").Operation("UpdateLayout", &LayoutRequests::UpdateLayout);
// Content gives the type by name. With None, the default, a pass neither moves the children nor
// resizes the panel.
const engine::ComponentType& kUILayout = RegisterComponent<UILayout>("UILayout")
                                             .Field("type", &UILayout::type,
                                                    {{"None", UILayout::Type::None},
                                                     {"Vertical", UILayout::Type::Vertical},
                                                     {"Horizontal", UILayout::Type::Horizontal}})
                                             .Field("isAlwaysUpdate", &LayoutRequests::isAlwaysUpdate)
                                             .Operation("UpdateLayout", &LayoutRequests::UpdateLayout);
// isHorisontalLayout chooses which fields matter: horizontalLayoutGroup is used when it is set,
// layoutGroup, spacing and horizontalPadding when it is not, and sizeFitter in both modes. In the
// vertical mode a custom flag takes precedence over the component it replaces, and
// horizontalPadding counts just with useCustomVerticalLayout.
const engine::ComponentType& kLayoutUpdater =
    RegisterComponent<LayoutUpdater>("LayoutUpdater")
        .Field("layoutGroup", &LayoutUpdater::layoutGroup)
        .Field("horizontalLayoutGroup", &LayoutUpdater::horizontalLayoutGroup)
        .Field("sizeFitter", &LayoutUpdater::sizeFitter)
        .Field("isHorisontalLayout", &LayoutUpdater::isHorisontalLayout)
        .Field("useCustomHeightFitter", &LayoutUpdater::useCustomHeightFitter)
        .Field("useCustomVerticalLayout", &LayoutUpdater::useCustomVerticalLayout)
        .Field("spacing", &LayoutUpdater::spacing)
        .Field("horizontalPadding", &LayoutUpdater::horizontalPadding)
        .Field("isAlwaysUpdate", &LayoutRequests::isAlwaysUpdate)
        .Operation("UpdateLayout", &LayoutRequests::UpdateLayout);
// The operation takes no argument, so an event without arguments, such as OnChildrenUpdated, can
// drive it.
const engine::ComponentType& kSignaller = RegisterComponent<LayoutUpdaterSignaller>("LayoutUpdaterSignaller")
                                              .Operation("TryUpdateLayout", &LayoutUpdaterSignaller::TryUpdateLayout);
// Raised at most once a frame, from LateUpdate: two children added in the same frame give one
// event.
const engine::ComponentType& kChildHasUpdated = RegisterComponent<ChildHasUpdated>("ChildHasUpdated")
                                                    .Field("OnChildrenUpdated", &ChildHasUpdated::OnChildrenUpdated);

// maxAngle is in degrees and decides between swiping and scrolling; without scroll, a drag beyond
// it does nothing. swipeLenght must be exceeded, in either horizontal direction: with 100, a move
// of 100 raises no event and 101 does.
const engine::ComponentType& kSwipe = RegisterComponent<SwipeElement>("SwipeElement")
                                          .Field("OnSwiped", &SwipeElement::OnSwiped)
                                          .Field("scroll", &SwipeElement::scroll)
                                          .Field("maxAngle", &SwipeElement::maxAngle)
                                          .Field("swipeLenght", &SwipeElement::swipeLenght);

// Abstract, since OnViewMessage is left to the three menu classes below.
const engine::ComponentType& kViewMessageListener = RegisterComponent<ViewMessageListener>("ViewMessageListener");
// The operation's name differs from the method's: content calls ChangeView with a number, which is
// cast to BottomButton, so 3 means Toys. The number has to be one of the enum's values.
const engine::ComponentType& kBottomMenu = RegisterComponent<BottomMenuController>("BottomMenuController")
                                               .Operation("ChangeView", &BottomMenuController::ChangeViewByNumber);
// Both events come without arguments, so the look of either state is left to what content attaches
// to them.
const engine::ComponentType& kBottomButton = RegisterComponent<BottomMenuButton>("BottomMenuButton")
                                                 .Field("listeners", &BottomMenuButton::listeners)
                                                 .Field("OnSelectState", &BottomMenuButton::OnSelectState)
                                                 .Field("OnUnselectState", &BottomMenuButton::OnUnselectState);
// Has the same kind of listeners list as BottomMenuButton, but an image and two sprites in place
// of the events.
const engine::ComponentType& kBottomImageButton = RegisterComponent<BottomMenuImageButton>("BottomMenuImageButton")
                                                      .Field("listeners", &BottomMenuImageButton::listeners)
                                                      .Field("image", &BottomMenuImageButton::image)
                                                      .Field("enableSprite", &BottomMenuImageButton::enableSprite)
                                                      .Field("disableSprite", &BottomMenuImageButton::disableSprite);

// UpdateStyle takes true for selectColor and false for unSelectColor, and does nothing while img
// is unset.
const engine::ComponentType& kTopMenuBtnStyle = RegisterComponent<TopMenuBtnStyle>("TopMenuBtnStyle")
                                                    .Field("img", &TopMenuBtnStyle::img)
                                                    .Field("selectColor", &TopMenuBtnStyle::selectColor)
                                                    .Field("unSelectColor", &TopMenuBtnStyle::unSelectColor)
                                                    .Operation("UpdateStyle", &TopMenuBtnStyle::UpdateStyle);
// Show and Hide are ApplyState with true and false. Activ is different: it sets the input flags at
// once and leaves the opacity and a running fade alone.
const engine::ComponentType& kFade = RegisterComponent<CanvasGroupFade>("CanvasGroupFade")
                                         .Field("_duration", &CanvasGroupFade::_duration)
                                         .Operation("Show", &CanvasGroupFade::Show)
                                         .Operation("Hide", &CanvasGroupFade::Hide)
                                         .Operation("ApplyState", &CanvasGroupFade::ApplyState)
                                         .Operation("Activ", &CanvasGroupFade::Activ);
// Registered under its full dotted name, unlike the other entries, so content must spell out the
// namespace. Expand takes a float and can therefore follow an event such as OnProgressorChange.
const engine::ComponentType& kExpander =
    RegisterComponent<TesmarGroup::Utiles::UI::ContentExpander>("TesmarGroup.Utiles.UI.ContentExpander")
        .Field("expandableHeight", &TesmarGroup::Utiles::UI::ContentExpander::expandableHeight)
        .Operation("Expand", &TesmarGroup::Utiles::UI::ContentExpander::Expand);
// Start already runs this once; the operation serves to repeat it after the sprite has changed.
const engine::ComponentType& kAspect =
    RegisterComponent<CorrectAspectRatioFitter>("CorrectAspectRatioFitter")
        .Operation("CorrectAspectRatio", &CorrectAspectRatioFitter::CorrectAspectRatio);

}  // namespace
