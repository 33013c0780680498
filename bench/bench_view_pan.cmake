suite_bench(bench_view_pan cad_views)
