suite_bench(bench_dc platform_gdi)
