// A text field of GTK 4, for tests that type into one on whichever backend GDK_BACKEND names. It prints what it holds,
// a line each time that changes, and once more when Return closes it.

#include <gtk/gtk.h>

#include <cstdio>

namespace {

void print(GtkEditable *field)
{
    std::puts(gtk_editable_get_text(field));
    std::fflush(stdout);
}

void printAndClose(GtkEntry *field, gpointer window)
{
    print(GTK_EDITABLE(field));
    gtk_window_destroy(GTK_WINDOW(window));
}

void open(GtkApplication *application)
{
    GtkWidget *window = gtk_application_window_new(application);
    GtkWidget *field = gtk_entry_new();
    gtk_widget_set_size_request(field, 400, -1);
    g_signal_connect(field, "changed", G_CALLBACK(print), nullptr);
    g_signal_connect(field, "activate", G_CALLBACK(printAndClose), window);
    gtk_window_set_child(GTK_WINDOW(window), field);
    gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int main(int argc, char *argv[])
{
    // Each field is a process of its own, which never hands its window to another one that is still open.
    GtkApplication *application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(open), nullptr);
    const int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}
