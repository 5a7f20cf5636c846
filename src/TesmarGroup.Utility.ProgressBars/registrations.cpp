// The design-time fields and operations content may name, for every widget of this module.
#include "TesmarGroup.Utility.ProgressBars/button_state_controll.h"
#include "TesmarGroup.Utility.ProgressBars/button_state_extantion.h"
#include "TesmarGroup.Utility.ProgressBars/button_vibration.h"
#include "TesmarGroup.Utility.ProgressBars/open_hyperlinks.h"
#include "TesmarGroup.Utility.ProgressBars/progress_bar_kinds.h"
#include "TesmarGroup.Utility.ProgressBars/text_mask.h"
#include "TesmarGroup.Utility.ProgressBars/ui_disabler.h"
#include "platform/engine/component_registry.h"

namespace {

using engine::RegisterComponent;
using namespace TesmarGroup::Utiles::UI;

// These references sit at namespace scope, so the registrations run during static initialization,
// from top to bottom. The strings are the names that content refers to; changing one breaks
// content that uses it. ProgressBar itself is abstract, so an instance is always one of the
// derived kinds.
const engine::ComponentType& kProgressBar =
    RegisterComponent<ProgressBar>("ProgressBar").Operation("SetProcent", &ProgressBar::SetProcent);
// SetProcent is registered through the base class but is virtual, so a call clamps and stores the
// value and then reaches this kind's own UpdateProgressBar. The same holds for the kinds below.
const engine::ComponentType& kImageFilling = RegisterComponent<ImageFillingProgressBar>("ImageFillingProgressBar")
                                                 .Field("_image", &ImageFillingProgressBar::_image)
                                                 .Operation("SetProcent", &ProgressBar::SetProcent);
// Content has to supply at least one image, because SetProcent throws on an unset or empty list. A
// null entry is skipped but still takes its share of the range.
const engine::ComponentType& kPlinto = RegisterComponent<PlintoProgressBar>("PlintoProgressBar")
                                           .Field("images", &PlintoProgressBar::images)
                                           .Field("emptyColor", &PlintoProgressBar::emptyColor)
                                           .Field("fullyColor", &PlintoProgressBar::fullyColor)
                                           .Operation("SetProcent", &ProgressBar::SetProcent);
// An empty list is accepted here and updates nothing; only an unset one throws.
const engine::ComponentType& kRepeater = RegisterComponent<RepeaterProgressBar>("RepeaterProgressBar")
                                             .Field("progressBars", &RepeaterProgressBar::progressBars)
                                             .Operation("SetProcent", &ProgressBar::SetProcent);
// Turns the object it sits on, so there is no target to name.
const engine::ComponentType& kRotation =
    RegisterComponent<RotationProgressBar>("RotationProgressBar").Operation("SetProcent", &ProgressBar::SetProcent);
// The name must match a property of the material, otherwise SetProcent logs a warning and sets
// nothing. The renderer is taken from the own object unless code has set _renderer.
const engine::ComponentType& kShader = RegisterComponent<ShaderPropertyProgressBar>("ShaderPropertyProgressBar")
                                           .Field("shaderPropertyName", &ShaderPropertyProgressBar::shaderPropertyName)
                                           .Operation("SetProcent", &ProgressBar::SetProcent);
// The slider has to be assigned: it is not looked up on the own object, and without it SetProcent
// only stores the value.
const engine::ComponentType& kSlider = RegisterComponent<SliderProgressBar>("SliderProgressBar")
                                           .Field("slider", &SliderProgressBar::slider)
                                           .Operation("SetProcent", &ProgressBar::SetProcent);
// The list is checked before the image, so an empty one throws even when there is no image to show
// it.
const engine::ComponentType& kSprites =
    RegisterComponent<SpriteChangeOnImageProgressBar>("SpriteChangeOnImageProgressBar")
        .Field("_imageForSpriteSwitch", &SpriteChangeOnImageProgressBar::_imageForSpriteSwitch)
        .Field("sprites", &SpriteChangeOnImageProgressBar::sprites)
        .Operation("SetProcent", &ProgressBar::SetProcent);
// Follows the same rules as the sprite kind, with strings in place of sprites.
const engine::ComponentType& kTexts = RegisterComponent<TextVariantsProgressBar>("TextVariantsProgressBar")
                                          .Field("_textForVarians", &TextVariantsProgressBar::_textForVarians)
                                          .Field("texts", &TextVariantsProgressBar::texts)
                                          .Operation("SetProcent", &ProgressBar::SetProcent);

// OnValidate and NoValidate are registered as data members that content fills in, unlike the three
// operations, which content calls by name.
const engine::ComponentType& kButtonStateControll =
    RegisterComponent<ButtonStateControll>("TesmarGroup.Utiles.UI.ButtonStateControll")
        .Field("similar", &ButtonStateControll::similar)
        .Field("checkBoxes", &ButtonStateControll::checkBoxes)
        .Field("OnValidate", &ButtonStateControll::OnValidate)
        .Field("NoValidate", &ButtonStateControll::NoValidate)
        .Operation("CheckField", &ButtonStateControll::CheckField)
        .Operation("SwitchInteractble", &ButtonStateControll::SwitchInteractble)
        .Operation("ResetField", &ButtonStateControll::ResetField);

// ChangeState is overloaded, so the cast is needed to pick the version that takes a bool. The enum
// field is given with the names content may write for its values.
const engine::ComponentType& kButtonStateExtantion =
    RegisterComponent<ButtonStateExtantion>("TesmarGroup.Utiles.UI.ButtonStateExtantion")
        .Field("text", &ButtonStateExtantion::text)
        .Field("state", &ButtonStateExtantion::state,
               {{"Hide", StateButtonType::Hide}, {"Normal", StateButtonType::Normal}})
        .Field("_button", &ButtonStateExtantion::_button)
        .Operation("ChangeState", static_cast<void (ButtonStateExtantion::*)(bool)>(&ButtonStateExtantion::ChangeState))
        .Operation("ApplyStateEditor", &ButtonStateExtantion::ApplyStateEditor);

// No operation is listed because the pointer events arrive through the handler interfaces.
// HapticType is not a field here, so it keeps its class default unless code sets it.
const engine::ComponentType& kButtonVibration = RegisterComponent<ButtonVibration>("ButtonVibration")
                                                    .Field("VibrationTrigger", &ButtonVibration::VibrationTrigger,
                                                           {{"OnPointerDown", VibrationState::OnPointerDown},
                                                            {"OnPointerUp", VibrationState::OnPointerUp},
                                                            {"OnPointerClick", VibrationState::OnPointerClick}});

// maskElement is compared with one character at a time, so a longer text in that field would never
// match.
const engine::ComponentType& kTextMask = RegisterComponent<TextMask>("TextMask")
                                             .Field("mask", &TextMask::mask)
                                             .Field("maskElement", &TextMask::maskElement)
                                             .Field("defaultChar", &TextMask::defaultChar)
                                             .Operation("SetText", &TextMask::SetText);

// Reacts to clicks through its handler interface and does nothing while textMessage is unset.
const engine::ComponentType& kOpenHyperlinks = RegisterComponent<OpenHyperlinks>("TesmarGroup.Utiles.UI.OpenHyperlinks")
                                                   .Field("textMessage", &OpenHyperlinks::textMessage);

// Has no fields, since the list of canvases to restore is built at run time.
const engine::ComponentType& kUIDisabler = RegisterComponent<UIDisabler>("UIDisabler")
                                               .Operation("DisableAllCanvases", &UIDisabler::DisableAllCanvases)
                                               .Operation("EnableAllCanvases", &UIDisabler::EnableAllCanvases);

}  // namespace
