#pragma once
// A helper of the benchmarks, a folder the table does not list.
