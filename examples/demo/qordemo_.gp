# integer parameters
# real parameters
# text parameters
