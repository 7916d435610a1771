// velmora-recovery-prompt TITLE MESSAGE: the yes/no question of the recovery prompt, as a program
// of its own so that it reaches the screen while velmora's main thread hangs. Return chooses yes.
// Exit status: 0 yes, 1 no (or the dialog closed), 2 no display or bad arguments.
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (!gtk_init_check(&argc, &argv)) return 2;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_YES_NO, "%s",
                                             argv[2]);
  gtk_window_set_title(GTK_WINDOW(dialog), argv[1]);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES));
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  return response == GTK_RESPONSE_YES ? 0 : 1;
}
