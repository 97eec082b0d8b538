# Tests and benchmarks of the sound kit.
