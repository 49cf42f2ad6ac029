/* The board library: five C functions. Every one returns a status, 0 for
 * success. The program links libtalvex.so and the dynamic loader loads it at
 * start-up; any library with these five functions can take its place. */
#ifndef TALVEX_H
#define TALVEX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Makes device index 0 refer to the board attached now. */
uint32_t TALVEX_ReloadDeviceLinks(void);

/* Range index 0 "0-5V", 1 "±5V", 2 "0-10V", 3 "±10V". */
uint32_t DACSetBoardRange(uint32_t device, uint32_t range);

/* A vendor request; Pellorin sends request 199 without data (dataSize 0, data null). */
uint32_t GenericVendorWrite(uint32_t device, uint8_t request, uint16_t value, uint16_t index,
                            uint32_t dataSize, void *data);

/* Number of output channels per scan, 1 to 16. */
uint32_t DACOutputSetCount(uint32_t device, uint32_t count);

/* Queues numSamples codes (whole scans) for output at *clockHz, read on every
 * call. Returns once the board has taken the codes; the caller may then reuse them. */
uint32_t DACOutputProcess(uint32_t device, double *clockHz, uint32_t numSamples,
                          const uint16_t *samples);

#ifdef __cplusplus
}
#endif

#endif
