suite_bench(bench_grid uilib)
