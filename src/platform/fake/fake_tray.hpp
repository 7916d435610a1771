// An in-memory tray for tests and the headless harness: icons by id with everything set on them,
// a switch for the presence of a tray host (absent by default, as on a headless machine), and
// `click` to play a click on an icon. Failures are switched on by operation name.
//
// Threading: every method may be called from any thread (one lock). Listeners run on the thread
// that calls `click`.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/tray.hpp"

namespace velmora::platform::fake {

struct FakeTrayIcon {
  TrayOptions options;  // kept up to date by the setters
  bool visible = true;
};

class FakeTray final : public Tray {
 public:
  explicit FakeTray(bool host_available = false);

  std::expected<bool, std::string> create(const TrayOptions& options) override;
  bool exists(std::string_view id) const override;
  Status remove(std::string_view id) override;
  Status set_icon(std::string_view id, std::shared_ptr<const Image> icon) override;
  Status set_menu(std::string_view id, std::optional<Menu> menu) override;
  Status set_tooltip(std::string_view id, std::optional<std::string> tooltip) override;
  Status set_title(std::string_view id, std::optional<std::string> title) override;
  Status set_visible(std::string_view id, bool visible) override;
  Status set_show_menu_on_left_click(std::string_view id, bool on_left) override;
  Status set_icon_folder(std::string_view id, std::optional<std::string> folder) override;
  bool host_available() const override;
  void add_listener(TrayListener listener) override;

  // --- for tests and the harness ---
  std::optional<FakeTrayIcon> icon(std::string_view id) const;
  void set_host_available(bool available);
  void click(std::string id, MouseButton button);
  // From now on the operation of that name (a Tray method name) fails with `text`.
  void fail(std::string operation, std::string text);
  void clear_failure(std::string_view operation);

 private:
  template <class Change>
  Status change(std::string_view operation, std::string_view id, Change change);

  mutable std::mutex mutex_;
  bool host_available_;
  std::map<std::string, FakeTrayIcon, std::less<>> icons_;
  std::map<std::string, std::string, std::less<>> failures_;
  std::vector<TrayListener> listeners_;
};

}  // namespace velmora::platform::fake
