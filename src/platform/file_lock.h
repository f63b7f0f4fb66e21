/* Advisory whole-file locks for files that one process at a time may write.
 * The lock belongs to the open file, so it ends when the descriptor is closed
 * or the process ends, however it ends. */
#ifndef QOR_PLATFORM_FILE_LOCK_H
#define QOR_PLATFORM_FILE_LOCK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Opens path for reading and writing (created when create is 1, with the
 * modes the umask leaves of 0666; an existing file keeps its own; with create
 * 2 only a new file is made, -1 with errno EEXIST when anything is at path)
 * and takes an exclusive lock on it without waiting.
 * Returns the descriptor, which a started child does not inherit; a file
 * system without locks gives the descriptor unlocked. -1 with errno
 * EWOULDBLOCK when another open file holds the lock (the file is left as it
 * was), or with the errno of a failed open. */
int qor_lock_file(const char *path, int create);
/* Closes a descriptor of qor_lock_file, ending its lock; negative ones are ignored. */
void qor_unlock_file(int fd);
/* The process holding an exclusive lock on the file at path, as the system
 * lists it (Linux: /proc/locks); 0 when it cannot tell. */
long qor_file_lock_holder(const char *path);

#ifdef __cplusplus
}
#endif
#endif
