# Tests of the module loader, timer service and VU meters.
