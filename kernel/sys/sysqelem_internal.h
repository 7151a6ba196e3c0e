// The system queue's start-up step. Not part of the host API.
#pragma once

// Registers the class "sysqelem" and makes the system queue (kernel
// start-up; also made on first use).
void sysqelem_initclass(void);
