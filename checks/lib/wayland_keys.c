/*
 * A weston module for checks/wayland_check.sh: a seat with a keyboard that
 * the check drives through a FIFO, since weston offers no virtual keyboard
 * and its headless backend has no input at all. The keys go through
 * weston's own seat code to the focused client, as a real keyboard's do.
 *
 *   weston --backend=headless --modules=/path/wayland_keys.so
 *   with BRICKFALL_KEYS_FIFO (commands, one a line) and BRICKFALL_KEYS_REPORT
 *   (where "report" writes)
 *
 * Commands: "key CODE" (press and release), "down CODE", "up CODE" with
 * Linux input key codes (28 Enter, 1 Escape, 105 Left, 106 Right), and
 * "report": one line, "focus WxH fullscreen F output WxH" for the surface
 * that has the keyboard, or "focus none output WxH".
 *
 * Built against libweston 14 (Debian 13) or 10 (Debian 12, where the
 * desktop-surface calls live in a library and header of their own). The
 * seat functions it calls are exported by libweston but declared only in
 * its internal headers, hence the declarations below.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#if __has_include(<libweston/desktop.h>)
#include <libweston/desktop.h>
#else
#include <libweston-desktop/libweston-desktop.h>
#endif
#include <libweston/libweston.h>
#include <wayland-server.h>

void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec, const char *seat_name);
int weston_seat_init_keyboard(struct weston_seat *seat, struct xkb_keymap *keymap);
void notify_key(struct weston_seat *seat, const struct timespec *time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

static struct weston_compositor *compositor;
static struct weston_seat seat;
static char pending[256];
static size_t pendingLength;

static void Key(uint32_t code, enum wl_keyboard_key_state state)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    notify_key(&seat, &now, code, state, STATE_UPDATE_AUTOMATIC);
}

static void Report(void)
{
    const char *path = getenv("BRICKFALL_KEYS_REPORT");
    FILE *file = path != NULL ? fopen(path, "a") : NULL;
    if (file == NULL)
        return;
    struct weston_keyboard *keyboard = weston_seat_get_keyboard(&seat);
    struct weston_surface *focus = keyboard != NULL ? keyboard->focus : NULL;
    int outputWidth = 0, outputHeight = 0;
    if (!wl_list_empty(&compositor->output_list)) {
        struct weston_output *output = wl_container_of(compositor->output_list.next, output, link);
        outputWidth = output->width;
        outputHeight = output->height;
    }
    if (focus == NULL) {
        fprintf(file, "focus none output %dx%d\n", outputWidth, outputHeight);
    } else {
        int fullscreen = 0;
        if (weston_surface_is_desktop_surface(focus))
            fullscreen = weston_desktop_surface_get_fullscreen(weston_surface_get_desktop_surface(focus));
        fprintf(file, "focus %dx%d fullscreen %d output %dx%d\n", focus->width, focus->height, fullscreen,
                outputWidth, outputHeight);
    }
    fclose(file);
}

static void Command(const char *line)
{
    unsigned code = 0;
    if (sscanf(line, "key %u", &code) == 1) {
        Key(code, WL_KEYBOARD_KEY_STATE_PRESSED);
        Key(code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (sscanf(line, "down %u", &code) == 1) {
        Key(code, WL_KEYBOARD_KEY_STATE_PRESSED);
    } else if (sscanf(line, "up %u", &code) == 1) {
        Key(code, WL_KEYBOARD_KEY_STATE_RELEASED);
    } else if (strcmp(line, "report") == 0) {
        Report();
    }
}

static int OnFifo(int fd, uint32_t mask, void *data)
{
    (void)mask;
    (void)data;
    char buffer[256];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < got; i++) {
            if (buffer[i] == '\n') {
                pending[pendingLength] = '\0';
                Command(pending);
                pendingLength = 0;
            } else if (pendingLength + 1 < sizeof pending) {
                pending[pendingLength++] = buffer[i];
            }
        }
    }
    return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor *ec, int *argc, char *argv[])
{
    (void)argc;
    (void)argv;
    const char *path = getenv("BRICKFALL_KEYS_FIFO");
    if (path == NULL)
        return -1;
    /* Opened for writing too, so that the FIFO never reads as ended. */
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        weston_log("wayland_keys: %s: %s\n", path, strerror(errno));
        return -1;
    }
    compositor = ec;
    weston_seat_init(&seat, ec, "brickfall-keys");
    if (weston_seat_init_keyboard(&seat, NULL) < 0)
        return -1;
    wl_event_loop_add_fd(wl_display_get_event_loop(ec->wl_display), fd, WL_EVENT_READABLE, OnFifo, NULL);
    weston_log("wayland_keys: a keyboard read from %s\n", path);
    return 0;
}
