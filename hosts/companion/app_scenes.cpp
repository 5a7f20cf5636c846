/*
 * Builds the companion's two scenes in code: a loading scene that starts the main one, and a main
 * scene with the account services, the views and the first-start check. Small helpers create
 * labels, fields, buttons and hidden views, and the Build functions wire these to the screen
 * components. A click either calls a method of a screen through a handle or sends a named game
 * event. Objects whose components need references are mostly kept inactive until these are set, so
 * the order of statements in the builders matters.
 */
#include "hosts/companion/app_scenes.h"

#include <functional>
#include <map>
#include <memory>

#include "app/account/account.h"
#include "app/account/screens/authorization.h"
#include "app/account/screens/check_account_status.h"
#include "app/account/screens/confirm_restore_password.h"
#include "app/account/screens/license_checkbox.h"
#include "app/account/screens/login.h"
#include "app/account/screens/mail_confirmer.h"
#include "app/account/screens/registrate.h"
#include "app/account/screens/registrate_full.h"
#include "app/account/screens/require_restore_password.h"
#include "app/account/screens/restore_password.h"
#include "app/account/screens/send_mail_confirm.h"
#include "app/account/screens/show_pass.h"
#include "app/account/screens/text_checker.h"
#include "app/engagement/firebase_notification_controller.h"
#include "app/startup/application_init.h"
#include "app/startup/check_app_version.h"
#include "app/startup/check_interner_available.h"
#include "app/startup/get_global_settings.h"
#include "app/startup/init_app.h"
#include "platform/engine.h"
#include "platform/ui_views.h"

namespace companion {

namespace {

using engine::GameObject;
using TesmarGroup::Network::Account;

// Runs a design-time binding when its scene starts (InitApp's first-start check).
class StartHook : public engine::Component {
 public:
  // Assigned after AddComponent has returned, so the binding runs only if Start comes later than
  // that; an empty function is skipped.
  std::function<void()> onStart;
  void Start() override {
    if (onStart) onStart();
  }
};

// The greeting on the main view: the signed-in user's name, kept current.
class ProfileGreeting : public engine::Component {
 public:
  // Set by the builder after the component is added; Refresh does nothing while it is empty.
  engine::Handle<engine::Text> label;
  void Awake() override {
    Account::OnUpdateAccountInformation.Subscribe(this, [this] { Refresh(); });
  }
  // Reads the name anew whenever the view is enabled, so the greeting does not depend on an
  // account update arriving while it is shown.
  void OnEnable() override { Refresh(); }
  void Refresh() {
    if (!label) return;
    auto* account = Account::Live();
    // No live account, no user information and an empty name all end in the plain greeting. With
    // the name "kid" the label reads "Привет, kid!".
    const std::string name = account && account->GetUserInformation() ? account->GetUserInformation()->Username() : "";
    label->text = name.empty() ? "Привет!" : "Привет, " + name + "!";
  }
};

// Creates a child object that holds one text. The flag concerns the whole object: messages such as
// EmailValid start hidden and empty, and whoever fills them must also activate the object.
engine::Text* Label(GameObject* parent, const char* name, std::string text, bool active = true) {
  auto* go = GameObject::Create(name, parent);
  auto* label = go->AddComponent<engine::Text>();
  label->text = std::move(text);
  go->SetActive(active);
  return label;
}

// An input field named for scripts, with the hint a user reads in its "Placeholder" child.
engine::InputField* Field(GameObject* parent, const char* name, bool password = false) {
  // Keyed by object name, so renaming a field also changes its hint: "Pin" shows "Код
  // восстановления", while a name missing here is shown to the user as it stands.
  static const std::map<std::string, std::string> hints = {{"Username", "Имя пользователя"},
                                                           {"Email", "Почта"},
                                                           {"Password", "Пароль"},
                                                           {"PasswordConfirm", "Повтори пароль"},
                                                           {"Pin", "Код восстановления"}};
  auto* go = GameObject::Create(name, parent);
  auto* field = go->AddComponent<engine::InputField>();
  if (password) field->contentType = engine::InputField::ContentType::Password;
  auto hint = hints.find(name);
  Label(go, "Placeholder", hint != hints.end() ? hint->second : std::string(name));
  return field;
}

engine::Button* ButtonOn(GameObject* parent, const char* name, std::string text, std::function<void()> onClick) {
  auto* go = GameObject::Create(name, parent);
  Label(go, "Text", std::move(text));
  auto* button = go->AddComponent<engine::Button>();
  button->onClick.AddListener(std::move(onClick));
  return button;
}

// The event travels as plain text, so a misspelt name still compiles; it has to equal the name its
// receiver expects. The lambda keeps its own copy, because the click comes long after this call
// has returned.
engine::Button* EventButton(GameObject* parent, const char* name, std::string text, std::string gameEvent) {
  return ButtonOn(parent, name, std::move(text), [gameEvent] { ui::GameEvents::Send(gameEvent); });
}

// A view object, inactive (hidden); components are added before it wakes.
GameObject* View(GameObject* canvas, const char* name) {
  // One name serves as both the object's name and the view's name, so changing it changes what the
  // view is looked up by. The caller gets the object still inactive and may add screens and set
  // their fields before activating it.
  auto* go = GameObject::Create(name, canvas);
  go->SetActive(false);
  go->AddComponent<engine::CanvasGroup>();
  auto* view = go->AddComponent<ui::UIView>();
  view->viewCategory = ViewCategory;
  view->viewName = name;
  return go;
}

// Turns a method without arguments into a click handler. It holds a handle rather than the bare
// pointer, so a click after the component is gone does nothing instead of reaching a destroyed
// object.
template <class T>
std::function<void()> Call(T* component, void (T::*operation)()) {
  engine::Handle<T> self(component);
  return [self, operation] {
    if (self) (self.Get()->*operation)();
  };
}

// The eye toggle beside a password field.
void PasswordEye(GameObject* parent, engine::InputField* field) {
  auto* go = GameObject::Create("ShowPassword", parent);
  // Kept inactive until the input, the image and both sprites are set, so ShowPass does not wake
  // with empty references.
  go->SetActive(false);
  Label(go, "Text", "Показать пароль");
  auto* toggle = go->AddComponent<engine::Toggle>();
  auto* image = go->AddComponent<engine::Image>();
  auto* eye = go->AddComponent<ShowPass>();
  eye->input = field;
  eye->image = image;
  eye->show = engine::MakeSprite("eye", 24, 24);
  eye->disable = engine::MakeSprite("eye-crossed", 24, 24);
  // The toggle's new value is ignored: each change just calls TonglePass, so the toggle and the
  // eye stay in step only while no other code calls it.
  toggle->onValueChanged.AddListener([h = engine::Handle<ShowPass>(eye)](bool) {
    if (h) h->TonglePass();
  });
  go->SetActive(true);
}

// Puts the checker on the field's own object and passes it the text after each change.
void NoSpaces(engine::InputField* field) {
  auto* checker = field->gameObject()->AddComponent<TextChecker>();
  field->onValueChanged.AddListener([h = engine::Handle<TextChecker>(checker)](const std::string& text) {
    if (h) h->Check(text);
  });
}

void BuildStart(GameObject* canvas) {
  auto* view = View(canvas, "Start");
  Label(view, "Title", "Сказочный помощник");
  view->AddComponent<Authorization>();
  // The one view this file activates in the main scene; the others stay hidden until something
  // shows them. It comes last, so Authorization is already in place when the view wakes.
  view->SetActive(true);
}

void BuildOnboarding(GameObject* canvas) {
  auto* view = View(canvas, "Onboarding");
  Label(view, "Title", "Добро пожаловать!");
  Label(view, "Text", "Наводи камеру на картинки, и они оживут. Собирай игрушки и выполняй задания.");
  EventButton(view, "Next", "Начать", "OnboardingDone");
}

void BuildRegistrate(GameObject* canvas) {
  auto* view = View(canvas, "Registrate");
  Label(view, "Title", "Регистрация");
  // The component is added first and its references are filled in below. This works because the
  // view is still inactive, and a new reference belongs here too, before anything activates the
  // view.
  auto* screen = view->AddComponent<Registrate>();
  screen->username = Field(view, "Username");
  NoSpaces(screen->username.Get());
  screen->email = Field(view, "Email");
  screen->email->contentType = engine::InputField::ContentType::EmailAddress;
  screen->password = Field(view, "Password", true);
  PasswordEye(view, screen->password.Get());
  // Both message labels start inactive and empty, unlike the login view's Tip, which is active and
  // merely has no text.
  screen->emailValid = Label(view, "EmailValid", "", false);
  screen->infoText = Label(view, "Info", "", false);
  auto* signUp = ButtonOn(view, "SignUp", "Зарегистрироваться", Call(screen, &Registrate::SendRequest));
  // The terms of use: unticking them disables the sign-up button.
  auto* licenseObject = GameObject::Create("License", view);
  auto* license = licenseObject->AddComponent<LicenseCheckbox>();
  auto* tick = licenseObject->AddComponent<engine::Toggle>();
  Label(licenseObject, "Text", "Я принимаю условия использования");
  // Starts ticked without raising a change event. The sign-up button is left as created, so the
  // tick and the button must agree from the start: a box that starts unticked would also need the
  // button disabled here.
  tick->SetIsOnWithoutNotify(true);
  engine::Handle<engine::Button> signUpHandle(signUp);
  license->OnCheck.AddListener([signUpHandle] {
    if (signUpHandle) signUpHandle->interactable = true;
  });
  license->OnNoCheck.AddListener([signUpHandle] {
    if (signUpHandle) signUpHandle->interactable = false;
  });
  // The tick reaches the button in two steps: its value goes to ValidateCheckbox, and the
  // component's two events set interactable through the listeners above.
  tick->onValueChanged.AddListener([h = engine::Handle<LicenseCheckbox>(license)](bool on) {
    if (h) h->ValidateCheckbox(on);
  });
  // The terms tick has no effect on this button, since the listeners above change signUp alone.
  ButtonOn(view, "Demo", "Попробовать без регистрации", Call(screen, &Registrate::FakeRegistrate));
  EventButton(view, "ToLogin", "У меня уже есть аккаунт", "OpenLogin");
}

void BuildLogin(GameObject* canvas) {
  auto* view = View(canvas, "Login");
  Label(view, "Title", "Вход");
  auto* screen = view->AddComponent<Login>();
  screen->username = Field(view, "Username");
  screen->password = Field(view, "Password", true);
  PasswordEye(view, screen->password.Get());
  screen->tip = Label(view, "Tip", "");
  ButtonOn(view, "SignIn", "Войти", Call(screen, &Login::LoginAsync));
  EventButton(view, "Forgot", "Забыли пароль?", "OpenRestore");
  EventButton(view, "ToRegistrate", "Создать аккаунт", "OpenRegistrate");
}

void BuildSunflower(GameObject* canvas) {
  auto* view = View(canvas, "Sunflower");
  auto* greeting = view->AddComponent<ProfileGreeting>();
  greeting->label = Label(view, "Greeting", "Привет!");

  auto* connection = Label(view, "Connection", "");
  // The connection label stays empty until the watcher raises one of its two events; the handlers
  // hold a handle because the label may be gone by then.
  auto* watcher = view->AddComponent<CheckInternerAvailable>();
  engine::Handle<engine::Text> connectionHandle(connection);
  watcher->OnHasIntenetConnection.AddListener([connectionHandle] {
    if (connectionHandle) connectionHandle->text = "В сети";
  });
  watcher->NoIntenetConnection.AddListener([connectionHandle] {
    if (connectionHandle) connectionHandle->text = "Нет подключения к интернету";
  });

  auto* mail = GameObject::Create("Mail", view);
  // Inactive while it is filled, so that MailConfirmer and SendMailConfirm wake with the image,
  // both sprites and the button already set.
  mail->SetActive(false);
  auto* confirmer = mail->AddComponent<MailConfirmer>();
  confirmer->imageStatus = mail->AddComponent<engine::Image>();
  confirmer->nonConfirmedSVG = engine::MakeSprite("mail-unconfirmed", 24, 24);
  confirmer->confirmedSVG = engine::MakeSprite("mail-confirmed", 24, 24);
  // The button calls the confirmer and is also stored in it, so the component can reach the very
  // button that triggers it.
  confirmer->btn = ButtonOn(mail, "Confirm", "Подтвердить почту", Call(confirmer, &MailConfirmer::SendConfirmedEmail));
  auto* again = mail->AddComponent<SendMailConfirm>();
  ButtonOn(mail, "SendAgain", "Отправить письмо ещё раз", Call(again, &SendMailConfirm::SendConfirmMail));
  mail->SetActive(true);

  // Accounts made without an e-mail (the demo sign-up) are offered to add one.
  EventButton(view, "AddEmail", "Добавить почту и пароль", "OpenRegistrateFull");
  // Looks the account up at the click, not while the scene is built, so it acts on whichever
  // account is live then and does nothing without one.
  ButtonOn(view, "Logout", "Выйти", [] {
    if (auto* account = Account::Live()) account->Logout();
  });
}

void BuildRegistrateFull(GameObject* canvas) {
  auto* view = View(canvas, "RegistrateFull");
  Label(view, "Title", "Почта и пароль");
  auto* screen = view->AddComponent<RegistrateFull>();
  screen->email = Field(view, "Email");
  screen->email->contentType = engine::InputField::ContentType::EmailAddress;
  screen->password = Field(view, "Password", true);
  screen->emailValid = Label(view, "EmailValid", "", false);
  ButtonOn(view, "Confirm", "Сохранить", Call(screen, &RegistrateFull::SendRequest));
  EventButton(view, "Cancel", "Отмена", "CloseRegistrateFull");
}

// Builds the three views of password recovery: asking for a code, entering it and choosing a new
// password. They share no objects, and their cancel buttons send the same CloseRestore event, so
// one receiver can end the recovery from any of them.
void BuildRecovery(GameObject* canvas) {
  {
    auto* view = View(canvas, "RequireRestorePassword");
    Label(view, "Title", "Восстановление пароля");
    auto* screen = view->AddComponent<RequireRestorePassword>();
    screen->email = Field(view, "Email");
    auto* tip = Label(view, "Tip", "Проверь адрес почты", false);
    // Here the tip is the object, not its text: the wording is fixed and the screen can just show
    // or hide it. The new password view below hands over the text itself, which lets its screen
    // write different messages.
    screen->tip = tip->gameObject();
    ButtonOn(view, "Send", "Отправить код", Call(screen, &RequireRestorePassword::SendRequest));
    EventButton(view, "Cancel", "Отмена", "CloseRestore");
  }
  {
    auto* view = View(canvas, "ConfirmRestorePassword");
    Label(view, "Title", "Код из письма");
    auto* screen = view->AddComponent<ConfirmRestorePassword>();
    // A label, not a field: the address is displayed here and cannot be edited by the user.
    screen->email = Label(view, "Email", "");
    screen->pincode = Field(view, "Pin");
    screen->pincode->contentType = engine::InputField::ContentType::Pin;
    auto* tip = Label(view, "Tip", "Неверный код", false);
    screen->tip = tip->gameObject();
    ButtonOn(view, "Confirm", "Подтвердить", Call(screen, &ConfirmRestorePassword::SendRequest));
    EventButton(view, "Cancel", "Отмена", "CloseRestore");
  }
  {
    auto* view = View(canvas, "RestorePassword");
    Label(view, "Title", "Новый пароль");
    auto* screen = view->AddComponent<RestorePassword>();
    screen->password = Field(view, "Password", true);
    screen->passwordConfirm = Field(view, "PasswordConfirm", true);
    screen->tip = Label(view, "Tip", "");
    ButtonOn(view, "Save", "Сохранить", Call(screen, &RestorePassword::SendRequest));
    EventButton(view, "Cancel", "Отмена", "CloseRestore");
  }
}

void BuildLoadingScene(engine::Scene&) {
  auto* canvas = GameObject::Create("Canvas");
  // Not made with View, because this view has its own category and must be visible from the start
  // instead of inactive.
  auto* view = GameObject::Create("Loading", canvas);
  view->AddComponent<engine::CanvasGroup>();
  auto* loading = view->AddComponent<ui::UIView>();
  loading->viewCategory = "Loading";
  loading->viewName = "Loading";
  Label(view, "Title", "Загрузка");
  auto* bar = GameObject::Create("Progress", view)->AddComponent<engine::Image>();
  // A filled image shows the part given by fillAmount, from 0 to 1, so the bar starts empty.
  bar->type = engine::Image::Type::Filled;
  bar->fillAmount = 0;
  auto* text = Label(view, "ProgressText", "");
  auto* slider = GameObject::Create("ProgressSlider", view)->AddComponent<engine::Slider>();

  auto* startup = GameObject::Create("Startup");
  // ApplicationInit must not wake before its progress widgets and the scene to run are set, so the
  // object is activated last.
  startup->SetActive(false);
  auto* init = startup->AddComponent<ApplicationInit>();
  init->imgProgress = bar;
  init->txtProgressor = text;
  init->sliderProgress = slider;
  // Two fields that differ in the case of one letter: autorunScene is the switch, autoRunScene the
  // name of the scene.
  init->autorunScene = true;
  init->autoRunScene = MainSceneName;
  init->keys = {MainSceneName};
  startup->SetActive(true);
}

void BuildMainScene(engine::Scene&) {
  // The account first: the router and the first-start check read its status when they start.
  auto* services = GameObject::Create("Services");
  // Inactive while the four components are added, so none of them wakes before the others exist on
  // the object.
  services->SetActive(false);
  services->AddComponent<Account>();
  services->AddComponent<TesmarGroup::FirebaseServices::FirebaseNotificationController>();
  services->AddComponent<GetGlobalSettings>();
  services->AddComponent<CheckAppVersion>();
  services->SetActive(true);

  auto* canvas = GameObject::Create("Canvas");
  BuildStart(canvas);
  BuildOnboarding(canvas);
  BuildRegistrate(canvas);
  BuildLogin(canvas);
  BuildSunflower(canvas);
  BuildRegistrateFull(canvas);
  BuildRecovery(canvas);

  // Created after the services and the views, so the first-start check finds them already built.
  auto* startup = GameObject::Create("Startup");
  auto* init = startup->AddComponent<InitApp>();
  startup->AddComponent<StartHook>()->onStart = Call(init, &InitApp::CheckFirstStart);
}

}  // namespace

// Hands over the builder functions under their scene names. The loading scene names the main scene
// as the one to run, so both must be registered before loading begins.
void RegisterAppScenes() {
  engine::SceneManager::RegisterScene(LoadingSceneName, BuildLoadingScene);
  engine::SceneManager::RegisterScene(MainSceneName, BuildMainScene);
}

}  // namespace companion
