/* The simulated plate instrument for the C test hosts: plugged into the process's USB registry with its
 * tray controller and a generated raw stream, so that the library's plate drivers find it. */
#ifndef ZARVO_SIM_PLATE_ATTACH_H
#define ZARVO_SIM_PLATE_ATTACH_H

#ifdef __cplusplus
extern "C" {
#endif

/* Plugs the instrument: each tray movement takes trayMotionMs, the raw stream repeats a generated
 * recording of the given number of cells, and the library's waits for the instrument run timeScale times
 * faster. 0 on success. */
int ZarvoSimPlate_Attach(int trayMotionMs, int pulses, double timeScale);
/* Tray commands the controller received, one per line, into buffer (zero-terminated). */
void ZarvoSimPlate_TrayCommands(char* buffer, int size);
void ZarvoSimPlate_Detach(void);

#ifdef __cplusplus
}
#endif

#endif
