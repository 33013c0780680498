suite_bench(bench_box cad_database)
