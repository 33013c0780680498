suite_bench(bench_undo cad_database)
