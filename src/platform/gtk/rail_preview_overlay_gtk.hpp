// The rail-width preview overlay on X11: a GTK popup window with an RGBA visual, transient for the
// main window and raised above it on every update, with an empty input shape so every click
// reaches what lies below. Without a compositor the window is cut to the shape of its painting,
// so no black margin shows.
//
// When the environment names a file in VELMORA_RAIL_PREVIEW_PNG (the end-to-end suite does), each
// update also writes the painted overlay there as a PNG.
//
// Threading: main thread only.
#pragma once

#include <memory>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/rail_preview_overlay.hpp"

namespace velmora::platform::gtk {

class GtkRailPreviewOverlay final : public RailPreviewOverlay {
 public:
  explicit GtkRailPreviewOverlay(const GtkShell& shell);
  ~GtkRailPreviewOverlay() override;

  Status show(const PreviewScene& scene) override;
  void close() override;
  bool shown() const override;
  void run_checks(std::chrono::milliseconds interval, std::function<void()> check) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace velmora::platform::gtk
